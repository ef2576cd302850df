// A host that has chosen a locale with a decimal comma, as setlocale(LC_ALL,
// "") does for German, French or Russian users. The library's texts all use a
// decimal point: every run below is made in the "C" locale, then again in a
// comma locale, and must give the same bits.
//
// The program changes its own locale, so it is a program of its own. On Linux
// the comma locale is made from glibc's German definition with localedef, in
// a temporary folder found through LOCPATH (the definitions come with Debian's
// package "locales"); on Windows it is the C runtime's "German". Where it
// cannot be had the tests are skipped, unless TAVRIN_REQUIRE_COMMA_LOCALE is
// set (as CI sets it): then they fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/ecg_records.h"
#include "support/filter_fixtures.h"
#include "tavrin_utils.h"

namespace {

using tavrin_test::FilterPtr;
using Trace = std::vector<std::uint64_t>;

void Append(Trace& trace, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  trace.push_back(bits);
}

// ---- The comma locale ---------------------------------------------------------

class CommaLocale {
 public:
  // Makes the comma locale available; false, with the reason, when it cannot.
  bool Prepare(std::string* why) {
#if defined(_WIN32)
    name_ = "German";
    (void)why;
    return true;
#else
    std::string folder =
        (std::filesystem::temp_directory_path() / "tavrin-comma-locale.XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
      *why = "cannot make a temporary folder";
      return false;
    }
    folder_ = folder;
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (!std::filesystem::exists(folder + "/de_DE.UTF-8/LC_NUMERIC")) {
      *why = "localedef could not make de_DE.UTF-8 (status " + std::to_string(status) +
             "); the definitions come with the package \"locales\"";
      return false;
    }
    setenv("LOCPATH", folder.c_str(), 1);
    name_ = "de_DE.UTF-8";
    return true;
#endif
  }

  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    if (!folder_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
    }
  }

  // Switches the process to it and shows that the C runtime now prints and
  // reads numbers with a comma.
  ::testing::AssertionResult Enter() const {
    const char* entered = std::setlocale(LC_ALL, name_.c_str());
    if (entered == nullptr) return ::testing::AssertionFailure() << "setlocale refused " << name_;
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    const double read = std::strtod("0.5", nullptr);
    if (std::string(printed) != "1,5" || read != 0.0) {
      return ::testing::AssertionFailure()
             << entered << " prints 1.5 as " << printed << " and reads \"0.5\" as " << read;
    }
    return ::testing::AssertionSuccess() << entered;
  }

 private:
  std::string name_;
  std::string folder_;
};

bool CommaLocaleRequired() {
  const char* required = std::getenv("TAVRIN_REQUIRE_COMMA_LOCALE");
  return required != nullptr && *required != '\0' && std::string(required) != "0";
}

// ---- The runs -------------------------------------------------------------------

Trace ImpulseResponse(TFilterHandle* filter, int samples) {
  Trace trace;
  for (int i = 0; i < samples; ++i) {
    bool error = true;
    Append(trace, TFilter_Filter(filter, i == 0 ? 1.0 : 0.0, &error));
    EXPECT_FALSE(error);
  }
  return trace;
}

std::vector<_FilterParam> Listing() {
  bool error = true;
  int count = 0;
  get_preinstalled_filter_count(&count, &error);
  EXPECT_FALSE(error);
  std::vector<_FilterParam> list(static_cast<size_t>(count));
  get_preinstalled_filter_list(list.data(), &error);
  EXPECT_FALSE(error);
  return list;
}

Trace ListingTrace() {
  Trace trace;
  for (const _FilterParam& p : Listing()) {
    trace.push_back(p.kind);
    trace.push_back(static_cast<std::uint64_t>(p.samplingRate));
    Append(trace, p.frequency);
  }
  return trace;
}

// Every listed design created by its parameters, and its impulse response.
Trace EveryListedEntry() {
  Trace trace;
  for (const _FilterParam& p : Listing()) {
    bool error = true;
    const FilterPtr filter(create_TFilter_by_param(p, &error));
    EXPECT_FALSE(error) << "kind " << int{p.kind} << ", " << p.samplingRate << " Hz, frequency "
                        << p.frequency;
    if (!filter) continue;
    const Trace response = ImpulseResponse(filter.get(), 16);
    trace.insert(trace.end(), response.begin(), response.end());
  }
  return trace;
}

Trace TextImpulse(const std::string& text) {
  bool error = true;
  std::vector<char> buffer = tavrin_test::Buffer(text);
  const FilterPtr filter(create_custom_TFilter(buffer.data(), &error));
  EXPECT_FALSE(error);
  return filter ? ImpulseResponse(filter.get(), 64) : Trace{};
}

// The catalogue's HP_0p5_250, given as a text.
const char kHighPass0p5At250[] =
    "K = .9875121748695907\n\nTerm 1:\n1, -1\n1, -.9875119299073143\n\nTerm 2:\n1, -2., 1\n"
    "1, -1.987355494206334, .9875124198318671\n";

// A host's own text: exponents, a sign, spaces and CR LF line ends.
const char kCustomText[] =
    "K = 2.5e-01\r\n\r\nTerm 1:\r\n+1,  -1\r\n1, -9.5E-1\r\n\r\nTerm 2:\r\n1, 2., 1\r\n"
    "1, -1.2e0, 0.45\r\n";

// Gains written in every decimal form a gain may take; a text without terms
// passes a sample multiplied by its gain.
Trace Gains() {
  static const char* const kGains[] = {".9875121748695907",
                                       "1.33592000278565e-02",
                                       "-2.",
                                       "0.1",
                                       "123456.789e-3",
                                       "1e-300",
                                       "4.9e-324",
                                       "1.7976931348623157e308",
                                       "2.2250738585072011e-308",
                                       "-0.0"};
  Trace trace;
  for (const char* gain : kGains) {
    const Trace out = TextImpulse(std::string("K = ") + gain + "\n");
    trace.push_back(out.empty() ? 0 : out.front());
  }
  return trace;
}

// The analyser over five minutes of MIT-BIH record 100 at 250 Hz: every
// reported beat with all its results.
Trace AnalyserTrace() {
  const int rate = 250;
  std::vector<double> volts = tavrin_test::LoadEcgVolts("mitdb100", rate);
  volts.resize(static_cast<size_t>(5 * 60 * rate));
  _TavrinMathLib* lib = createTavrinMathLib(rate, 6 * rate, 50);
  TavrinMathLibInitFilter(lib);
  Trace trace;
  const size_t block = rate / 4 + 3;
  for (size_t at = 0; at < volts.size(); at += block) {
    TavrinMathLibPushData(lib, volts.data() + at, std::min(block, volts.size() - at));
    TavrinMathLibProcessDataArr(lib);
    if (!TavrinMathLibRRdetected(lib)) continue;
    trace.push_back(at);
    for (double value :
         {TavrinMathLibGetRR(lib), TavrinMathLibGetHR(lib), TavrinMathGetLastRpeakIndex(lib),
          TavrinMathLibGetModa(lib), TavrinMathLibGetAmplModa(lib),
          TavrinMathLibGetVariationDist(lib), TavrinMathLibGetPressureIndex(lib)}) {
      Append(trace, value);
    }
    trace.push_back(TavrinMathLibInitialSignalCorrupted(lib));
    TavrinMathLibSetRRchecked(lib);
  }
  freeTavrinMathLib(lib);
  return trace;
}

struct LocaleRun {
  const char* name;
  std::function<Trace()> trace;
  size_t minimumSize;  // in the "C" locale: guards against two empty runs
};

const LocaleRun kRuns[] = {
    {"Listing", ListingTrace, 151 * 3},
    {"EveryListedEntryByParameters", EveryListedEntry, 151 * 16},
    {"CatalogueTextImpulse", [] { return TextImpulse(kHighPass0p5At250); }, 64},
    {"CatalogueEntryByFractionalFrequency",
     [] {
       bool error = true;
       const FilterPtr filter(create_TFilter_by_param({BandPass, 500, 1.75}, &error));
       EXPECT_FALSE(error);
       return filter ? ImpulseResponse(filter.get(), 64) : Trace{};
     },
     64},
    {"CustomTextImpulse", [] { return TextImpulse(kCustomText); }, 64},
    {"Gains", Gains, 10},
    // 126 beats, eight words each.
    {"AnalyserOnMitdb100", AnalyserTrace, 100 * 8},
};

void PrintTo(const LocaleRun& run, std::ostream* out) { *out << run.name; }

class CommaLocaleTest : public ::testing::TestWithParam<LocaleRun> {
 protected:
  static void SetUpTestSuite() {
    locale_ = new CommaLocale;
    available_ = locale_->Prepare(&why_);
  }
  static void TearDownTestSuite() {
    delete locale_;
    locale_ = nullptr;
  }
  static CommaLocale* locale_;
  static bool available_;
  static std::string why_;
};

CommaLocale* CommaLocaleTest::locale_ = nullptr;
bool CommaLocaleTest::available_ = false;
std::string CommaLocaleTest::why_;

TEST_P(CommaLocaleTest, GivesTheBitsOfTheCLocale) {
  if (!available_) {
    if (CommaLocaleRequired()) FAIL() << "no comma locale: " << why_;
    GTEST_SKIP() << "no comma locale: " << why_;
  }
  const LocaleRun& run = GetParam();

  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  const Trace inC = run.trace();
  ASSERT_GE(inC.size(), run.minimumSize);

  const ::testing::AssertionResult entered = locale_->Enter();
  if (!entered) {
    std::setlocale(LC_ALL, "C");
    if (CommaLocaleRequired()) FAIL() << entered.message();
    GTEST_SKIP() << entered.message();
  }
  RecordProperty("locale", entered.message());
  const Trace inComma = run.trace();
  std::setlocale(LC_ALL, "C");

  ASSERT_EQ(inComma.size(), inC.size());
  size_t differ = 0;
  for (size_t i = 0; i < inC.size(); ++i) differ += inC[i] != inComma[i];
  EXPECT_EQ(differ, 0u) << "of " << inC.size() << " values differ under " << entered.message();
}

INSTANTIATE_TEST_SUITE_P(Runs, CommaLocaleTest, ::testing::ValuesIn(kRuns),
                         tavrin_test::CaseName());

}  // namespace
