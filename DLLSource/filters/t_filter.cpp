#include "filters/t_filter.h"

#include <atomic>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "filters/number_text.h"
#include "filters/preinstalled.h"
#include "filters/t_filter_testing.h"

namespace Filters::Impl {

using Algorithms::FullfilterCascade;
using Algorithms::HalfFilterCascade;
using Algorithms::IFilterCascade;
using Algorithms::IirFilter;

namespace {

std::atomic<testing::IdSource> g_idSource{nullptr};

int DrawId() {
  const testing::IdSource source = g_idSource.load(std::memory_order_relaxed);
  return source ? source() : TFilter::generate_guid();
}

// The parser's three line patterns are, as regular expressions searched
// anywhere in a line (ECMAScript, case-insensitive):
//   gain         k\s*=\s*([0-9.e-]+)
//   term header  term (\d+):
//   coefficients (([0-9.e-]+),\s*)+([0-9.e-]+)
// They are matched here by direct scans that give the same answers in linear
// time and constant stack, whatever the length of the line.

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-';
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

size_t SkipSpaces(std::string_view line, size_t i) {
  while (i < line.size() && IsSpace(line[i])) ++i;
  return i;
}

// A number character, a comma, optional white space, a number character.
bool HasCoefficients(std::string_view line) {
  for (size_t comma = 1; comma < line.size(); ++comma) {
    if (line[comma] != ',' || !IsNumberChar(line[comma - 1])) continue;
    const size_t next = SkipSpaces(line, comma + 1);
    if (next < line.size() && IsNumberChar(line[next])) return true;
  }
  return false;
}

// "term", one space, digits, a colon.
bool HasTermHeader(std::string_view line) {
  static constexpr std::string_view kWord = "term ";
  for (size_t start = 0; start + kWord.size() < line.size(); ++start) {
    size_t i = 0;
    while (i < kWord.size() && Lower(line[start + i]) == kWord[i]) ++i;
    if (i < kWord.size()) continue;
    size_t d = start + kWord.size();
    const size_t firstDigit = d;
    while (d < line.size() && IsDigit(line[d])) ++d;
    if (d > firstDigit && d < line.size() && line[d] == ':') return true;
  }
  return false;
}

// "k", optional space, "=", optional space, then a run of number characters,
// which is the gain's text. The leftmost such place counts.
bool FindGain(std::string_view line, std::string_view* number) {
  for (size_t k = 0; k < line.size(); ++k) {
    if (Lower(line[k]) != 'k') continue;
    size_t i = SkipSpaces(line, k + 1);
    if (i >= line.size() || line[i] != '=') continue;
    i = SkipSpaces(line, i + 1);
    const size_t first = i;
    while (i < line.size() && IsNumberChar(line[i])) ++i;
    if (i == first) continue;
    *number = line.substr(first, i - first);
    return true;
  }
  return false;
}

// Owns the sections of a parse until they are handed over.
class SectionList {
 public:
  SectionList() = default;
  SectionList(const SectionList&) = delete;
  SectionList& operator=(const SectionList&) = delete;
  ~SectionList() {
    for (IFilterCascade* s : sections) delete s;
  }
  // Room is made before ownership moves, so a failed allocation leaves the
  // section with the caller's pointer. Growth is geometric: a text of n
  // terms parses in linear time.
  void Append(std::unique_ptr<IFilterCascade> section) {
    if (sections.size() == sections.capacity()) {
      sections.reserve(sections.empty() ? 8 : 2 * sections.size());
    }
    sections.push_back(section.release());
  }
  std::vector<IFilterCascade*> Release() { return std::exchange(sections, {}); }

 private:
  std::vector<IFilterCascade*> sections;
};

constexpr int kTermSlots = 6;

}  // namespace

namespace testing {

IdSource SetIdSource(IdSource source) { return g_idSource.exchange(source); }
bool FindsCoefficientPattern(std::string_view line) { return HasCoefficients(line); }
bool FindsTermHeaderPattern(std::string_view line) { return HasTermHeader(line); }
bool FindsGainPattern(std::string_view line, std::string_view* number) {
  return FindGain(line, number);
}

}  // namespace testing

// ---- Construction -----------------------------------------------------------

TFilter::TFilter(char* text) : id(DrawId()), coefficientText(nullptr) {
  if (text == nullptr) throw std::invalid_argument("null coefficient text");
  ownedText = std::make_shared<const std::string>(text);
  coefficientText = const_cast<char*>(ownedText->c_str());
  iirFilter = Create(coefficientText);
}

TFilter::TFilter(_FilterParam param) : id(DrawId()), coefficientText(nullptr) {
  static constexpr const char* kNoEntry = "Filter with params does not exist!";
  std::string name;
  switch (param.kind) {
    case HighPass:
      name += "HP_";
      break;
    case LowPass:
      name += "LP_";
      break;
    case BandStop:
      name += "BS_";
      break;
    case BandPass:
      name += "BP_";
      break;
    default:
      break;  // no prefix, so no entry matches
  }
  double whole = 0.0;
  if (std::modf(param.frequency, &whole) > 0.0) {
    name += convertFreqToString(param.frequency);
  } else {
    // NaN, infinities and values beyond int cannot be converted; no entry
    // has such a frequency anyway.
    if (!(param.frequency > -2147483649.0 && param.frequency < 2147483648.0)) {
      throw std::runtime_error(kNoEntry);
    }
    name += std::to_string(static_cast<int>(param.frequency));
  }
  name += "_" + std::to_string(param.samplingRate);

  Preinstalled::PreinstaledFilter catalogue;
  if (!catalogue.FilterExist(name.c_str())) throw std::runtime_error(kNoEntry);
  // The catalogue's text outlives every filter; it is referred to, not copied.
  coefficientText = const_cast<char*>(catalogue.GetFilterData(name.c_str()));
  iirFilter = Create(coefficientText);
}

TFilter::TFilter(const TFilter& source)
    : ITFilter(source),
      id(DrawId()),
      coefficientText(source.coefficientText),
      iirFilter(Create(source.coefficientText)),
      ownedText(source.ownedText) {}

TFilter::~TFilter() = default;

int TFilter::generate_guid() {
  std::random_device device;
  std::mt19937 engine(device());
  std::uniform_int_distribution<int> distribution(1000, 9999);
  return distribution(engine);
}

// "%f", then "p" for the point and no trailing zeros: 1.75 -> "1p75". A value
// that is whole at six decimals keeps a bare "p" (39.9999999 -> "40p").
std::string TFilter::convertFreqToString(double value) {
  std::string text = WriteFixed(value);
  for (char& c : text) {
    if (c == '.') c = 'p';
  }
  const size_t last = text.find_last_not_of('0');
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

// ---- Operations -------------------------------------------------------------

double TFilter::Filter(double x) { return iirFilter->Filter(x); }

void TFilter::Filter(double* values, int count) { iirFilter->Filter(values, count); }

void TFilter::ClearParams() { iirFilter->Clear(); }

void TFilter::SetParams(char* text) {
  double gain = 0.0;
  std::vector<IFilterCascade*> sections = CreateCascades(text, gain);
  iirFilter->SetParams(gain, std::move(sections));
}

void TFilter::Reset() { iirFilter->Reset(); }

int TFilter::getID() { return id; }

// ---- Parser -----------------------------------------------------------------

std::unique_ptr<IirFilter> TFilter::Create(char* text) {
  double gain = 0.0;
  std::vector<IFilterCascade*> sections = CreateCascades(text, gain);
  try {
    return std::make_unique<IirFilter>(gain, std::move(sections));
  } catch (...) {
    // The filter was never built, so the sections are still ours.
    for (IFilterCascade* s : sections) delete s;
    throw;
  }
}

std::vector<IFilterCascade*> TFilter::CreateCascades(const char* text, double& gain) {
  if (text == nullptr) throw std::invalid_argument("null coefficient text");

  const std::string_view all(text);
  double buffer[kTermSlots] = {};
  int index = 0;
  bool termOpen = false;
  SectionList sections;

  // A term whose slot 0 (b0 of a three-value numerator) is zero is first
  // order; two-value lines leave slot 0 at zero, so they always are.
  auto closeTerm = [&] {
    if (buffer[0] == 0.0) {
      sections.Append(std::make_unique<HalfFilterCascade>(buffer[5], buffer[2]));
    } else {
      sections.Append(
          std::make_unique<FullfilterCascade>(buffer[2], buffer[1], buffer[5], buffer[4]));
    }
    for (double& slot : buffer) slot = 0.0;
    index = 0;
    termOpen = false;
  };

  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view line = all.substr(start, end - start);
    start = end + 1;

    if (line.empty() && termOpen) {
      closeTerm();
      continue;
    }
    // Coefficient lines fill the buffer whether or not a term is open; values
    // outside a term join the next term that closes.
    if (HasCoefficients(line)) {
      CreateTerm(std::string(line), buffer, index);
      continue;
    }
    // Any other line ends the open term.
    if (termOpen) closeTerm();
    std::string_view number;
    if (FindGain(line, &number)) gain = ReadNumber(std::string(number).c_str());
    if (HasTermHeader(line)) termOpen = true;
  }
  if (termOpen) closeTerm();
  return sections.Release();
}

void TFilter::CreateTerm(std::string line, double* buffer, int& index) {
  size_t commas = 0;
  for (char c : line) commas += (c == ',');
  // A two-value line fills the last two slots of its three.
  if (commas == 1) ++index;

  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    const size_t end = comma == std::string::npos ? line.size() : comma;
    // A term holds six values; anything beyond the sixth slot is dropped.
    if (index >= 0 && index < kTermSlots) {
      buffer[index] = ReadNumber(line.substr(start, end - start).c_str());
    }
    if (index < kTermSlots) ++index;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

}  // namespace Filters::Impl
