/*
 * Serves the preinstalled filter catalogue from the shared store under a single directory.
 * FilterExist and GetFilterData look a name up as that directory plus the name plus ".dat".
 * GetPreinstalledCount reports how many names the directory lists. GetList decodes each listed
 * name into a _FilterParam, taking the kind from a two-letter tag and the frequency and sampling
 * rate from the first two numbers in the name.
 */
#include "filters/preinstalled.h"

#include <cstddef>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "filters/number_text.h"

// Hosts pass _FilterParam by value and in arrays; every build lays it out alike.
static_assert(offsetof(_FilterParam, kind) == 0, "_FilterParam.kind at offset 0");
static_assert(offsetof(_FilterParam, samplingRate) == 4, "_FilterParam.samplingRate at offset 4");
static_assert(offsetof(_FilterParam, frequency) == 8, "_FilterParam.frequency at offset 8");
static_assert(sizeof(_FilterParam) == 16, "_FilterParam is 16 bytes");

namespace Filters::Preinstalled {

namespace {

constexpr const char* kCatalogueDirectory = "preinstalled/resources/";

}  // namespace

// ---- Catalogue --------------------------------------------------------------

PreinstaledFilter::PreinstaledFilter() : store(&CatalogueStore::Instance()) {}

PreinstaledFilter::~PreinstaledFilter() = default;

void PreinstaledFilter::buildFullPath(std::string& name) {
  // For example, "LP_50" becomes "preinstalled/resources/LP_50.dat".
  name = kCatalogueDirectory + name + ".dat";
}

bool PreinstaledFilter::FilterExist(const char* name) {
  // A null name reads as absent here, while GetFilterData throws for it.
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
    // Any field not matched below keeps whatever the caller's array held.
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
        // "1p75" splits into the digit runs "1" and "75", with a point after the first, giving
        // "1.75". A plain match such as "50" is read unchanged.
        if (std::regex_search(match, fractional)) {
          decimal.clear();
          int run = 0;
          for (std::sregex_iterator d(match.begin(), match.end(), digits); d != end; ++d) {
            decimal += d->str();
            // A point follows each odd-numbered run, and a fractional match has exactly two runs,
            // so it gets one point.
            if (++run % 2 == 1) decimal += '.';
          }
        }
        record.frequency = Impl::ReadNumber(decimal.c_str());
      } else {
        // For "LP_1p75_250" this gives 250 after a frequency of 1.75. With only one number in the
        // name, samplingRate stays untouched.
        record.samplingRate = std::stoi(match, nullptr, 10);
        break;
      }
      ++found;
    }
  }
}

}  // namespace Filters::Preinstalled
