// GCC 12 reports std::function members inside <regex> as maybe-uninitialized
// when it inlines the regex compiler (with sanitizers, at -O2): a false
// positive within the standard headers, silenced for their lines only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "filters/preinstalled.h"

#include <cstddef>
#include <regex>
#include <set>
#include <stdexcept>
#include <system_error>

#include "filters/number_text.h"
#include "preinstalled/catalogue_files.h"
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Hosts pass _FilterParam by value and in arrays; every build lays it out alike.
static_assert(offsetof(_FilterParam, kind) == 0, "_FilterParam.kind at offset 0");
static_assert(offsetof(_FilterParam, samplingRate) == 4, "_FilterParam.samplingRate at offset 4");
static_assert(offsetof(_FilterParam, frequency) == 8, "_FilterParam.frequency at offset 8");
static_assert(sizeof(_FilterParam) == 16, "_FilterParam is 16 bytes");

namespace Filters::Preinstalled {

namespace {

constexpr const char* kCatalogueDirectory = "preinstalled/resources/";

// "/a//b/" -> "a/b"; the root is "".
std::string Normalised(std::string_view path) {
  std::string out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      if (!out.empty()) out += '/';
      out.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return out;
}

[[noreturn]] void Fail(std::errc code, std::string_view path) {
  throw std::system_error(std::make_error_code(code), "catalogue store: " + std::string(path));
}

}  // namespace

// ---- Store ------------------------------------------------------------------

const CatalogueStore& CatalogueStore::Instance() {
  // Built once, by the first caller; concurrent first callers wait for it.
  static const CatalogueStore store;
  return store;
}

CatalogueStore::CatalogueStore() {
  std::map<std::string, std::set<std::string>> children;
  nodes[""];
  for (size_t i = 0; i < kCatalogueFileCount; ++i) {
    const CatalogueFile& file = kCatalogueFiles[i];
    std::string path = Normalised(file.path);
    nodes[path].file = &file;
    // Register the file in its directory and every directory in its parent.
    for (size_t slash = path.rfind('/');; slash = path.rfind('/')) {
      const std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
      children[parent].insert(path.substr(slash == std::string::npos ? 0 : slash + 1));
      nodes[parent];
      if (slash == std::string::npos) break;
      path = parent;
    }
  }
  for (auto& [dir, names] : children) nodes[dir].children.assign(names.begin(), names.end());
}

const CatalogueStore::Node* CatalogueStore::Find(std::string_view path) const {
  const auto it = nodes.find(Normalised(path));
  return it == nodes.end() ? nullptr : &it->second;
}

bool CatalogueStore::Exists(std::string_view path) const { return Find(path) != nullptr; }

CatalogueStore::Text CatalogueStore::Open(std::string_view path) const {
  const Node* node = Find(path);
  if (node == nullptr || node->file == nullptr) Fail(std::errc::no_such_file_or_directory, path);
  return {node->file->text, node->file->text + node->file->size};
}

std::vector<std::string> CatalogueStore::List(std::string_view path) const {
  const Node* node = Find(path);
  if (node == nullptr) Fail(std::errc::no_such_file_or_directory, path);
  if (node->file != nullptr) Fail(std::errc::not_a_directory, path);
  return node->children;
}

// ---- Catalogue --------------------------------------------------------------

PreinstaledFilter::PreinstaledFilter() : store(&CatalogueStore::Instance()) {}

PreinstaledFilter::~PreinstaledFilter() = default;

void PreinstaledFilter::buildFullPath(std::string& name) {
  name = kCatalogueDirectory + name + ".dat";
}

bool PreinstaledFilter::FilterExist(const char* name) {
  if (name == nullptr) return false;
  std::string path = name;
  buildFullPath(path);
  return store->Exists(path);
}

const char* PreinstaledFilter::GetFilterData(const char* name) {
  if (name == nullptr) throw std::invalid_argument("null catalogue name");
  std::string path = name;
  buildFullPath(path);
  return store->Open(path).begin;
}

void PreinstaledFilter::GetPreinstalledCount(int& count) {
  count = static_cast<int>(store->List(kCatalogueDirectory).size());
}

void PreinstaledFilter::GetList(_FilterParam* out) {
  const std::vector<std::string> names = store->List(kCatalogueDirectory);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    _FilterParam& record = out[i];

    // "BS" before "BP" before "LP" before "HP"; no match leaves kind alone.
    if (name.find("BS") != std::string::npos) {
      record.kind = BandStop;
    } else if (name.find("BP") != std::string::npos) {
      record.kind = BandPass;
    } else if (name.find("LP") != std::string::npos) {
      record.kind = LowPass;
    } else if (name.find("HP") != std::string::npos) {
      record.kind = HighPass;
    }

    // The first number of the name is the frequency ("1p75" is 1.75), the
    // second the sampling rate.
    const std::regex number(R"((\d+p\d+)|(\d+))", std::regex_constants::ECMAScript);
    const std::regex fractional(R"(\d+p\d+)", std::regex_constants::ECMAScript);
    const std::regex digits(R"(\d+)", std::regex_constants::ECMAScript);
    int found = 0;
    for (std::sregex_iterator it(name.begin(), name.end(), number), end; it != end; ++it) {
      const std::string match = it->str();
      if (found == 0) {
        std::string decimal = match;
        if (std::regex_search(match, fractional)) {
          decimal.clear();
          int run = 0;
          for (std::sregex_iterator d(match.begin(), match.end(), digits); d != end; ++d) {
            decimal += d->str();
            if (++run % 2 == 1) decimal += '.';
          }
        }
        record.frequency = Impl::ReadNumber(decimal.c_str());
      } else {
        record.samplingRate = std::stoi(match, nullptr, 10);
        break;
      }
      ++found;
    }
  }
}

}  // namespace Filters::Preinstalled
