/*
 * Checks the preinstalled filter catalogue at several layers, from the CatalogueStore singleton
 * (Exists, Open, List over slash-separated paths) through the PreinstaledFilter class that maps
 * entry names to store paths, up to the C functions that count, list and build filters from
 * parameter records. Store contents are compared with the committed resource files under
 * TAVRIN_SOURCE_DIR. Parameter records reach entries through create_TFilter_by_param, which builds
 * an entry name from kind, frequency and rate; the name cases pin which records find an entry. The
 * design tests compute each parsed filter's frequency response from its sections, and the
 * filtering tests compare catalogue filters with custom-text filters and with list copies sample
 * by sample.
 */
#include "filters/preinstalled.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "filters/filters_main.h"
#include "filters/t_filter.h"
#include "math/built_in_texts.h"
#include "preinstalled/catalogue_store.h"
#include "support/handles.h"
#include "tavrin_utils.h"

namespace {

using Filters::Impl::TFilter;
using Filters::Impl::Algorithms::FullfilterCascade;
using Filters::Impl::Algorithms::HalfFilterCascade;
using Filters::Preinstalled::CatalogueStore;
using Filters::Preinstalled::PreinstaledFilter;

// Store path of the entry directory; the trailing slash lets kDirectory + name form a file path
// both for Open and for the committed file on disk.
constexpr const char* kDirectory = "preinstalled/resources/";
// Total entries in the directory; the per-kind counts checked below add up to it: 50 + 81 + 15 + 5
// = 151.
constexpr int kEntries = 151;
constexpr double kPi = 3.14159265358979323846;

using tavrin_test::FilterPtr;
using tavrin_test::ListPtr;

// Starts from a zero-initialised record and narrows kind to uint8_t, so 200 is kept as is while a
// value above 255 would wrap.
_FilterParam Param(int kind, int rate, double frequency) {
  _FilterParam p{};
  p.kind = static_cast<uint8_t>(kind);
  p.samplingRate = rate;
  p.frequency = frequency;
  return p;
}

// Copies up to the first NUL and drops every '\r', so a CR LF text compares equal to its LF form:
// "a\r\nb" becomes "a\nb".
std::string WithoutCarriageReturns(const char* text) {
  std::string out;
  for (const char* c = text; *c; ++c) {
    if (*c != '\r') out += *c;
  }
  return out;
}

// A reproducible test signal: an impulse, a step, then noise.
std::vector<double> Signal() {
  // 2000 samples: an impulse at 0, zeros at 1 to 9, ones from 10 to 199, then normal noise with
  // standard deviation 100; the fixed seed makes every call return the same vector, so two filters
  // given Signal() see identical input.
  std::vector<double> x(2000, 0.0);
  x[0] = 1.0;
  for (size_t i = 10; i < 200; ++i) x[i] = 1.0;
  std::mt19937 engine(20261212);
  std::normal_distribution<double> noise(0.0, 100.0);
  for (size_t i = 200; i < x.size(); ++i) x[i] = noise(engine);
  return x;
}

// Feeds the values in order, so each output depends on the state left by the previous ones; the
// flag is checked once, after the loop.
std::vector<double> Outputs(TFilterHandle* f, const std::vector<double>& input) {
  std::vector<double> y;
  bool error = true;
  for (double v : input) y.push_back(TFilter_Filter(f, v, &error));
  EXPECT_FALSE(error);
  return y;
}

// ---- The store --------------------------------------------------------------

struct StoreCase {
  const char* path;
  bool exists;
  // What listing gives: the names expected at the front (empty: a failure
  // with listError), and how many names in all.
  std::vector<std::string> firstNames;
  // Total number of names List must return, compared before the leading names are checked.
  size_t names;
  // Error code expected from List when firstNames is empty.
  std::errc listError;
  bool opens;  // a file: opening gives its text
};

// The empty path and "/" both name the root; doubled, leading and trailing slashes are ignored,
// even after a file name; names are case sensitive, and an entry needs its ".dat" suffix. Listing
// a file fails with not_a_directory and listing a missing path with no_such_file_or_directory.
const StoreCase kStoreCases[] = {
    {"", true, {"preinstalled"}, 1, {}, false},
    {"/", true, {"preinstalled"}, 1, {}, false},
    {"preinstalled", true, {"resources"}, 1, {}, false},
    {"preinstalled/", true, {"resources"}, 1, {}, false},
    {"preinstalled/resources/", true, {"BP_11_500.dat", "BP_1p75_500.dat"}, kEntries, {}, false},
    {"//preinstalled//resources", true, {"BP_11_500.dat"}, kEntries, {}, false},
    {"preinstalled/resources/HP_0p5_250.dat", true, {}, 0, std::errc::not_a_directory, true},
    {"/preinstalled/resources//LP_9_250.dat/", true, {}, 0, std::errc::not_a_directory, true},
    {"preinstalled/resources/HP_0p5_250",
     false,
     {},
     0,
     std::errc::no_such_file_or_directory,
     false},
    {"resources", false, {}, 0, std::errc::no_such_file_or_directory, false},
    {"Preinstalled", false, {}, 0, std::errc::no_such_file_or_directory, false},
    {"preinstalled/resources/HP_0p5_250.dat/x",
     false,
     {},
     0,
     std::errc::no_such_file_or_directory,
     false},
};

// Lets gtest show a failing case by its path in brackets, so the empty path prints as [].
void PrintTo(const StoreCase& c, std::ostream* os) { *os << '[' << c.path << ']'; }

class StoreTest : public ::testing::TestWithParam<StoreCase> {};

// Open fails with no_such_file_or_directory for directories as well as for missing paths, whereas
// List tells the two apart.
TEST_P(StoreTest, ExistsOpensAndLists) {
  const StoreCase& c = GetParam();
  const CatalogueStore& store = CatalogueStore::Instance();
  EXPECT_EQ(store.Exists(c.path), c.exists);

  if (c.opens) {
    const CatalogueStore::Text text = store.Open(c.path);
    // The text ends in a NUL at end, and strlen equal to end - begin shows it holds no earlier
    // NUL.
    EXPECT_EQ(*text.end, '\0');
    EXPECT_EQ(std::strlen(text.begin), static_cast<size_t>(text.end - text.begin));
  } else {
    try {
      store.Open(c.path);
      ADD_FAILURE() << "opening a directory or nothing must fail";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::make_error_code(std::errc::no_such_file_or_directory));
    }
  }

  // An empty firstNames marks a path whose listing must throw.
  if (!c.firstNames.empty()) {
    const std::vector<std::string> names = store.List(c.path);
    ASSERT_EQ(names.size(), c.names);
    for (size_t i = 0; i < c.firstNames.size(); ++i) EXPECT_EQ(names[i], c.firstNames[i]);
  } else {
    try {
      store.List(c.path);
      ADD_FAILURE() << "listing a file or nothing must fail";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::make_error_code(c.listError));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, StoreTest, ::testing::ValuesIn(kStoreCases));

// Strictly increasing std::string comparison means the names come in byte order with no
// duplicates.
TEST(Store, ListsInByteOrderAndHoldsTheCommittedTexts) {
  const CatalogueStore& store = CatalogueStore::Instance();
  const std::vector<std::string> names = store.List(kDirectory);
  ASSERT_EQ(names.size(), static_cast<size_t>(kEntries));
  for (size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1], names[i]);

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Committed files sit at TAVRIN_SOURCE_DIR + "/DLLSource/" + kDirectory + name and are read in
    // binary so no line ends are translated.
    const std::string file = std::string(TAVRIN_SOURCE_DIR) + "/DLLSource/" + kDirectory + name;
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << file;
    std::stringstream committed;
    committed << in.rdbuf();

    const char* text = store.Open(kDirectory + name).begin;
    // The stripped text has no '\r', so this equality also requires the committed file to contain
    // none.
    EXPECT_EQ(WithoutCarriageReturns(text), committed.str());
    // Linux and Windows builds carry CR LF line ends, Apple builds LF.
#if defined(__APPLE__)
    EXPECT_EQ(std::strchr(text, '\r'), nullptr);
#else
    // Every LF must follow a CR, and the length grows by exactly one byte per LF: a committed
    // "a\nb\n" of 4 bytes is stored as "a\r\nb\r\n", 6 bytes.
    size_t lineFeeds = 0;
    for (const char* c = text; *c; ++c) {
      if (*c == '\n') {
        ++lineFeeds;
        EXPECT_TRUE(c > text && c[-1] == '\r');
      }
    }
    EXPECT_EQ(std::strlen(text), committed.str().size() + lineFeeds);
#endif
  }
}

// ---- The texts --------------------------------------------------------------

struct WholeTextCase {
  const char* entry;
  // Expected text with LF line ends, compared after CR removal.
  const char* text;
};

// Used by three HP rows below and again as the caller's text in the filtering test.
constexpr const char kHighPass0p5At250[] =
    "K = .9875121748695907\n\nTerm 1:\n1, -1\n1, -.9875119299073143\n\nTerm 2:\n1, -2., 1\n"
    "1, -1.987355494206334, .9875124198318671\n";
constexpr const char kLowPass40At250[] =
    "K = 5.78903754089726e-02\n\nTerm 1:\n1, 1\n1, -.2905268567319165\n\nTerm 2:\n1, 2., 1\n"
    "1, -.753537298108023, .4063076075498616\n";

// Rows that share a text have the same frequency over rate: 0.5/250, 1/500 and 2/1000 are all
// 0.002, and 40/250 and 80/500 are both 0.16.
const WholeTextCase kWholeTexts[] = {
    {"HP_0p5_250", kHighPass0p5At250},
    // Designs with the same frequencies relative to the rate share the text.
    {"HP_1_500", kHighPass0p5At250},
    {"HP_2_1000", kHighPass0p5At250},
    {"LP_40_250", kLowPass40At250},
    {"LP_80_500", kLowPass40At250},
    {"BS_50_250",
     "K = .7772465214002013\n\nTerm 1:\n1, -.6229461048516326, 1\n"
     "1, -.553076317436604, .7756795110496131\n\nTerm 2:\n1, -.6229461048516326, 1\n"
     "1, -.7761052863407526, .8864613561414462\n\nTerm 3:\n1, -.6229461048516326, 1\n"
     "1, -.3834867214376695, .87856456049114\n"},
    {"BP_11_500",
     "K = 4.975743576868641e-05\n\nTerm 1:\n1, 0, -1\n1, -1.910281307110229, .9273077683310032\n"
     "\nTerm 2:\n1, 0, -1\n1, -1.961075438681094, .9717402771010988\n\nTerm 3:\n1, 0, -1\n"
     "1, -1.926208276250695, .9543777334919031\n"},
    {"BP_1p75_500",
     "K = 1.018241942136368e-05\n\nTerm 1:\n1, 0, -1\n1, -1.956648249917547, .9569573219226812\n"
     "\nTerm 2:\n1, 0, -1\n1, -1.994698768626002, .9947416677491936\n\nTerm 3:\n1, 0, -1\n"
     "1, -1.959761746604038, .9620363937572672\n"},
    {"BS_100_250",
     "K = .8806304510921554\n\nTerm 1:\n1, 1.618033988749895, 1\n"
     "1, 1.521278700705122, .8804038867940874\n\nTerm 2:\n1, 1.618033988749895, 1\n"
     "1, 1.497139971073089, .9340476439667888\n\nTerm 3:\n1, 1.618033988749895, 1\n"
     "1, 1.630278415852583, .9430536237416422\n"},
    {"BS_62p5_250",
     "K = .7181611191112476\n\nTerm 1:\n1, 0, 1\n1, -8.749745930743569e-02, .7904680311187496\n"
     "\nTerm 2:\n1, 0, 1\n1, -.2226137422507769, .9085264869628359\n\nTerm 3:\n1, 0, 1\n"
     "1, 8.749745930743535e-02, .7904680311187496\n\nTerm 4:\n1, 0, 1\n"
     "1, .2226137422507766, .9085264869628359\n"},
};

void PrintTo(const WholeTextCase& c, std::ostream* os) { *os << c.entry; }

class WholeTextTest : public ::testing::TestWithParam<WholeTextCase> {};

// A fresh PreinstaledFilter per case; only the text after CR removal is compared, character for
// character.
TEST_P(WholeTextTest, StoredCharacterForCharacter) {
  PreinstaledFilter catalogue;
  EXPECT_EQ(WithoutCarriageReturns(catalogue.GetFilterData(GetParam().entry)), GetParam().text);
}

// Entry names serve as test names; they hold only letters, digits and underscores, as gtest
// requires.
INSTANTIATE_TEST_SUITE_P(Entries, WholeTextTest, ::testing::ValuesIn(kWholeTexts),
                         [](const ::testing::TestParamInfo<WholeTextCase>& row) {
                           return std::string(row.param.entry);
                         });

// ---- The catalogue class ----------------------------------------------------

TEST(PreinstaledFilter, MapsEntryNamesToStorePaths) {
  PreinstaledFilter catalogue;
  std::string name = "HP_0p5_250";
  // buildFullPath rewrites its argument in place, adding the directory prefix and ".dat".
  catalogue.buildFullPath(name);
  EXPECT_EQ(name, "preinstalled/resources/HP_0p5_250.dat");

  // FilterExist takes the bare entry name: a name already carrying ".dat", an empty name and a
  // null pointer all give false.
  EXPECT_TRUE(catalogue.FilterExist("LP_400_1000"));
  EXPECT_FALSE(catalogue.FilterExist("LP_400_100"));
  EXPECT_FALSE(catalogue.FilterExist("LP_400_1000.dat"));
  EXPECT_FALSE(catalogue.FilterExist(""));
  EXPECT_FALSE(catalogue.FilterExist(nullptr));

  // EXPECT_EQ on const char* compares pointers, so the catalogue hands out the store's own text,
  // not a copy; a missing entry throws std::system_error.
  const char* text = catalogue.GetFilterData("LP_400_1000");
  EXPECT_EQ(text, CatalogueStore::Instance().Open("preinstalled/resources/LP_400_1000.dat").begin);
  EXPECT_THROW(catalogue.GetFilterData("LP_401_1000"), std::system_error);

  int count = 0;
  catalogue.GetPreinstalledCount(count);
  EXPECT_EQ(count, kEntries);
}

// ---- Count and listing through the C functions ------------------------------

TEST(CatalogueApi, CountsAndListsEveryEntry) {
  // The flag starts true and the count at -1, so both must be written for the checks to pass.
  bool error = true;
  int count = -1;
  get_preinstalled_filter_count(&count, &error);
  EXPECT_FALSE(error);
  ASSERT_EQ(count, kEntries);

  // One guard record after the list, which must stay as it is.
  std::vector<_FilterParam> records(kEntries + 1);
  // The whole buffer, including one extra record, is filled with the same byte pattern as guard;
  // an unchanged last record shows the call writes exactly kEntries records.
  std::memset(records.data(), 0xA5, records.size() * sizeof(_FilterParam));
  _FilterParam guard;
  std::memset(&guard, 0xA5, sizeof guard);
  error = true;
  get_preinstalled_filter_list(records.data(), &error);
  EXPECT_FALSE(error);
  EXPECT_EQ(std::memcmp(&records[kEntries], &guard, sizeof guard), 0);

  // Records follow the store's byte order: BP_11_500 precedes BP_1p75_500 because '1' sorts before
  // 'p' at the fifth character.
  EXPECT_EQ(records[0].kind, BandPass);
  EXPECT_EQ(records[0].samplingRate, 500);
  EXPECT_EQ(records[0].frequency, 11.0);
  EXPECT_EQ(records[1].kind, BandPass);
  EXPECT_EQ(records[1].samplingRate, 500);
  EXPECT_EQ(records[1].frequency, 1.75);
  EXPECT_EQ(records[kEntries - 1].kind, LowPass);
  EXPECT_EQ(records[kEntries - 1].samplingRate, 250);
  EXPECT_EQ(records[kEntries - 1].frequency, 9.0);

  // Every record names its own entry again, and the filter refers to the
  // store's text rather than a copy.
  const std::vector<std::string> names = CatalogueStore::Instance().List(kDirectory);
  // Counts records per kind value; the ASSERT_LT keeps the index inside the array.
  int kinds[4] = {};
  for (int i = 0; i < kEntries; ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_LT(records[i].kind, 4);
    ++kinds[records[i].kind];
    error = true;
    FilterPtr f(create_TFilter_by_param(records[i], &error));
    EXPECT_FALSE(error);
    ASSERT_NE(f, nullptr);
    // Cast to the implementation to read CoefficientText, which must be the very pointer Open
    // returns for the entry with the same index.
    const auto* filter = dynamic_cast<const TFilter*>(f.get());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->CoefficientText(),
              CatalogueStore::Instance().Open(kDirectory + names[i]).begin);
  }
  EXPECT_EQ(kinds[HighPass], 50);
  EXPECT_EQ(kinds[LowPass], 81);
  EXPECT_EQ(kinds[BandStop], 15);
  EXPECT_EQ(kinds[BandPass], 5);
}

TEST(CatalogueApi, NullPointersSetTheFlagAndWriteNothing) {
  // The flag starts false so that setting it is observable.
  bool error = false;
  get_preinstalled_filter_count(nullptr, &error);
  EXPECT_TRUE(error);
  error = false;
  get_preinstalled_filter_list(nullptr, &error);
  EXPECT_TRUE(error);
}

// ---- Names made from parameters ---------------------------------------------

struct NameCase {
  const char* label;
  int kind;
  int rate;
  double frequency;
  // Expected output of convertFreqToString, checked only when set.
  const char* frequencyText;  // convertFreqToString, for fractional frequencies
  // Entry the record should resolve to, or nullptr when creation must fail.
  const char* entry;          // the entry made, or nullptr when none exists
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Whole frequencies give plain digits and fractional ones a "p" form, as 1.75 gives "1p75";
// 40.0000001 and 39.9999999 both give "40p" and find no entry. A whole BandPass 2.0 has no
// BP_2_500. Zero or negative rates, kinds 4 and 200, negative frequencies and frequencies beyond
// int range all fail, and so does 2147483647, which fits in an int but names no entry.
const NameCase kNameCases[] = {
    {"BandPass_1p75", BandPass, 500, 1.75, "1p75", "BP_1p75_500"},
    {"BandPass_2p25", BandPass, 500, 2.25, "2p25", "BP_2p25_500"},
    {"BandPass_whole_2", BandPass, 500, 2.0, nullptr, nullptr},
    {"LowPass_40", LowPass, 250, 40.0, nullptr, "LP_40_250"},
    {"LowPass_40p5", LowPass, 250, 40.5, "40p5", nullptr},
    {"LowPass_just_above_40", LowPass, 250, 40.0000001, "40p", nullptr},
    {"LowPass_just_below_40", LowPass, 250, 39.9999999, "40p", nullptr},
    {"LowPass_negative", LowPass, 250, -40.0, nullptr, nullptr},
    {"LowPass_negative_fraction", LowPass, 250, -0.5, nullptr, nullptr},
    {"LowPass_tiny", LowPass, 250, 1e-7, "0p", nullptr},
    {"LowPass_400", LowPass, 1000, 400.0, nullptr, "LP_400_1000"},
    {"HighPass_0p1", HighPass, 1000, 0.1, "0p1", "HP_0p1_1000"},
    {"HighPass_0p3", HighPass, 250, 0.3, "0p3", "HP_0p3_250"},
    {"HighPass_0p5", HighPass, 250, 0.5, "0p5", "HP_0p5_250"},
    {"HighPass_rate_zero", HighPass, 0, 1.0, nullptr, nullptr},
    {"HighPass_rate_negative", HighPass, -250, 1.0, nullptr, nullptr},
    {"BandStop_59p5", BandStop, 125, 59.5, "59p5", "BS_59p5_125"},
    {"BandStop_62p5", BandStop, 250, 62.5, "62p5", "BS_62p5_250"},
    {"BandStop_60_125", BandStop, 125, 60.0, nullptr, "BS_60_125"},
    {"Kind_4", 4, 250, 40.0, nullptr, nullptr},
    {"Kind_200", 200, 250, 40.0, nullptr, nullptr},
    // Frequencies that have no int value fail like any missing entry.
    {"NaN", LowPass, 250, kNaN, nullptr, nullptr},
    {"Infinity", LowPass, 250, kInf, nullptr, nullptr},
    {"MinusInfinity", LowPass, 250, -kInf, nullptr, nullptr},
    {"Above_int", LowPass, 250, 2147483648.0, nullptr, nullptr},
    {"Far_above_int", LowPass, 250, 1e300, nullptr, nullptr},
    {"Below_int", LowPass, 250, -2147483649.0, nullptr, nullptr},
    {"Largest_int", LowPass, 250, 2147483647.0, nullptr, nullptr},
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class NameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameTest, MakesTheEntryOrFails) {
  const NameCase& c = GetParam();
  const _FilterParam param = Param(c.kind, c.rate, c.frequency);
  if (c.frequencyText) {
    EXPECT_EQ(TFilter::convertFreqToString(c.frequency), c.frequencyText);
  }

  // The flag starts as the opposite of the expected result, so the function must write it either
  // way for the check to pass.
  bool error = !c.entry;
  FilterPtr f(create_TFilter_by_param(param, &error));
  EXPECT_EQ(error, c.entry == nullptr);
  EXPECT_EQ(f == nullptr, c.entry == nullptr);

  if (c.entry) {
    const auto* filter = dynamic_cast<const TFilter*>(f.get());
    ASSERT_NE(filter, nullptr);
    // Pointer comparison: the filter refers to the same stored text a fresh PreinstaledFilter
    // returns.
    EXPECT_EQ(filter->CoefficientText(), PreinstaledFilter().GetFilterData(c.entry));
  } else {
    try {
      // Constructing a TFilter directly from an unmatched record must throw std::runtime_error
      // with exactly this message.
      TFilter filter(param);
      ADD_FAILURE() << "no entry expected";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Filter with params does not exist!");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Params, NameTest, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& row) {
                           return std::string(row.param.label);
                         });

// ---- The designs ------------------------------------------------------------

// Band edges (gain 1/sqrt(2)) of the band designs; exactEdges is false for
// the two designs whose edges are known only roughly.
struct BandEdges {
  const char* entry;
  double low, high;
  // When false, edges are checked to 2e-2 instead of 1e-9, and the notch-centre checks are
  // skipped.
  bool exactEdges;
};

// Low and high half-power frequencies in Hz; most notches are centred, but BS_60_125 is not (56 to
// 61.5).
const BandEdges kBandEdges[] = {
    {"BP_1p75_500", 0.5, 4, true},      {"BP_2p25_500", 0.5, 5, true},
    {"BP_6_500", 4, 8, true},           {"BP_11_500", 8, 14, true},
    {"BP_24_500", 14, 34, true},        {"BS_50_125", 45, 55, true},
    {"BS_50_250", 45, 55, true},        {"BS_50_500", 45, 55, true},
    {"BS_50_1000", 45, 55, true},       {"BS_59p5_125", 58, 61, true},
    {"BS_60_125", 56, 61.5, true},      {"BS_60_250", 55, 65, true},
    {"BS_60_500", 55, 65, true},        {"BS_60_1000", 55, 65, true},
    {"BS_100_500", 95, 105, true},      {"BS_120_500", 115, 125, true},
    {"BS_150_500", 145, 155, true},     {"BS_180_500", 175, 185, true},
    {"BS_100_250", 97.4, 102.4, false}, {"BS_62p5_250", 57.5, 67.5, false},
};

// The frequency response of a parsed filter at f Hz.
double Gain(const TFilter& filter, double f, double rate) {
  // zi = e^(-jω) with ω = 2πf/rate: f = 0 gives 1, f = rate/4 gives -j, and f = rate/2 gives -1.
  const std::complex<double> zi = std::polar(1.0, -2.0 * kPi * f / rate);  // z^-1
  // Starts from the overall gain and multiplies in each section's transfer function, taking the
  // leading numerator and denominator coefficients as 1; every section that is not a
  // HalfFilterCascade is taken to be a FullfilterCascade.
  std::complex<double> h = filter.Iir().Gain();
  for (const auto* section : filter.Iir().Sections()) {
    if (const auto* s1 = dynamic_cast<const HalfFilterCascade*>(section)) {
      h *= (1.0 + s1->b1 * zi) / (1.0 + s1->a1 * zi);
    } else {
      const auto* s2 = dynamic_cast<const FullfilterCascade*>(section);
      h *= (1.0 + s2->b1 * zi + s2->b2 * zi * zi) / (1.0 + s2->a1 * zi + s2->a2 * zi * zi);
    }
  }
  return std::abs(h);
}

TEST(CatalogueDesigns, EveryEntryHasTheResponseOfItsDesign) {
  const std::vector<std::string> names = CatalogueStore::Instance().List(kDirectory);
  std::vector<_FilterParam> records(names.size());
  // Records are filled in the same order as the store's names, so index i refers to the same entry
  // in both.
  PreinstaledFilter().GetList(records.data());
  const double halfPower = 1.0 / std::sqrt(2.0);

  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const _FilterParam& p = records[i];
    const TFilter filter(p);
    const double fs = p.samplingRate;
    const auto& sections = filter.Iir().Sections();

    // Low- and high-pass designs have two sections, the first of first order; gain is 1/√2 at the
    // cut-off, 1 at the pass end (0 Hz or Nyquist) and below 1e-9 at the stop end.
    if (p.kind == LowPass || p.kind == HighPass) {
      ASSERT_EQ(sections.size(), 2u);
      EXPECT_NE(dynamic_cast<const HalfFilterCascade*>(sections[0]), nullptr);
      EXPECT_NEAR(Gain(filter, p.frequency, fs), halfPower, 1e-9);
      EXPECT_NEAR(Gain(filter, p.kind == LowPass ? 0.0 : fs / 2, fs), 1.0, 1e-9);
      EXPECT_LT(Gain(filter, p.kind == LowPass ? fs / 2 : 0.0, fs), 1e-9);
      continue;
    }

    const BandEdges* band = nullptr;
    for (const BandEdges& b : kBandEdges) {
      // Matches the listed file name against the band entry with ".dat" appended.
      if (names[i] == std::string(b.entry) + ".dat") band = &b;
    }
    ASSERT_NE(band, nullptr);
    const double edgeTolerance = band->exactEdges ? 1e-9 : 2e-2;
    EXPECT_NEAR(Gain(filter, band->low, fs), halfPower, edgeTolerance);
    EXPECT_NEAR(Gain(filter, band->high, fs), halfPower, edgeTolerance);

    if (p.kind == BandPass) {
      ASSERT_EQ(sections.size(), 3u);
      // The centre of the pre-warped band.
      const double f0 =
          fs / kPi *
          std::atan(std::sqrt(std::tan(kPi * band->low / fs) * std::tan(kPi * band->high / fs)));
      EXPECT_NEAR(Gain(filter, f0, fs), 1.0, 1e-9);
      // A band-pass must block DC almost completely.
      EXPECT_LT(Gain(filter, 0.0, fs), 1e-12);
      continue;
    }

    // Band-stop: one numerator for all terms, its zeros on the unit circle.
    const auto* first = dynamic_cast<const FullfilterCascade*>(sections[0]);
    ASSERT_NE(first, nullptr);
    for (const auto* section : sections) {
      const auto* s = dynamic_cast<const FullfilterCascade*>(section);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->b1, first->b1);
      EXPECT_EQ(s->b2, 1.0);
    }
    const double zero = fs * std::acos(-first->b1 / 2.0) / (2.0 * kPi);
    EXPECT_LT(Gain(filter, zero, fs), 1e-6);
    // Band-stops keep unit gain at DC; exact-edge designs also notch at the pre-warped centre and
    // pass Nyquist unchanged.
    EXPECT_NEAR(Gain(filter, 0.0, fs), 1.0, 1e-12);
    if (band->exactEdges) {
      const double f0 =
          fs / kPi *
          std::atan(std::sqrt(std::tan(kPi * band->low / fs) * std::tan(kPi * band->high / fs)));
      EXPECT_NEAR(zero, f0, 1e-6);
      EXPECT_NEAR(Gain(filter, fs / 2, fs), 1.0, 1e-9);
    }
  }
}

TEST(CatalogueDesigns, ZerosOfTheGivenBandStops) {
  // Builds the filter from parameters and converts the first section's b1 to the frequency of its
  // zero, as in the design test.
  const auto zeroOf = [](int rate, double frequency) {
    const TFilter filter(Param(BandStop, rate, frequency));
    const auto* s = dynamic_cast<const FullfilterCascade*>(filter.Iir().Sections()[0]);
    return rate * std::acos(-s->b1 / 2.0) / (2.0 * kPi);
  };
  EXPECT_NEAR(zeroOf(250, 100.0), 100.0, 1e-9);
  EXPECT_NEAR(zeroOf(250, 62.5), 62.5, 1e-9);
  // BS_60_125 notches just below 60 Hz, well inside its band.
  EXPECT_NEAR(zeroOf(125, 60.0), 59.94, 0.01);
  const TFilter bs60(Param(BandStop, 125, 60.0));
  EXPECT_LT(Gain(bs60, 60.0, 125.0), 1e-5);  // more than 100 dB down
}

// ---- Filtering --------------------------------------------------------------

TEST(CatalogueFilters, FilterLikeTheSameTextGivenByTheCaller) {
  // The analyser's 250 Hz band-stop holds the coefficients of BS_50_250.
  std::string bandStop250 = QVMath::Tavrin::builtInTextsFor(250)->bandStop;
  // Copies into std::string so data() gives the writable char* that create_custom_TFilter takes.
  std::string highPass = kHighPass0p5At250;
  struct Pair {
    _FilterParam param;
    char* text;
  };
  const Pair pairs[] = {{Param(HighPass, 250, 0.5), highPass.data()},
                        {Param(BandStop, 250, 50.0), bandStop250.data()}};
  const std::vector<double> input = Signal();
  for (const Pair& pair : pairs) {
    bool error = true;
    FilterPtr catalogue(create_TFilter_by_param(pair.param, &error));
    ASSERT_FALSE(error);
    FilterPtr custom(create_custom_TFilter(pair.text, &error));
    ASSERT_FALSE(error);
    // Vector equality is exact, so the catalogue filter and the filter built from the caller's
    // copy of the same text must agree to the bit on every sample.
    EXPECT_EQ(Outputs(catalogue.get(), input), Outputs(custom.get(), input));
  }
}

TEST(CatalogueFilters, ListCopyFiltersLikeAFreshFilter) {
  const std::vector<double> input = Signal();
  bool error = true;
  // The source is run over the whole signal and then cleared before it is added; only an exact
  // match with a new filter passes.
  FilterPtr used(create_TFilter_by_param(Param(LowPass, 250, 40.0), &error));
  ASSERT_FALSE(error);
  // State and coefficients of the source are not carried over.
  Outputs(used.get(), input);
  TFilter_ClearParams(used.get(), &error);

  ListPtr list(create_TFilterList(&error));
  TFilterList_AddFilter(list.get(), used.get(), &error);
  ASSERT_FALSE(error);
  FilterPtr fresh(create_TFilter_by_param(Param(LowPass, 250, 40.0), &error));
  ASSERT_FALSE(error);

  std::vector<double> fromList;
  // Uses the list's per-value path, fed the same signal as the fresh filter.
  for (double v : input) fromList.push_back(TFilterList_Filter(list.get(), v, &error));
  EXPECT_FALSE(error);
  EXPECT_EQ(fromList, Outputs(fresh.get(), input));
}

}  // namespace
