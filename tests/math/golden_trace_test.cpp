// Drives the analyser as a host does over recorded ECG and compares every
// reported beat, bit for bit, with reference traces computed independently.
// The cases are those listed in the golden folder's analyser_cases.json.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/analyser_host.h"
#include "support/case_name.h"
#include "support/ecg_records.h"
#include "support/mini_json.h"
#include "tavrin_utils.h"

namespace {

using tavrin_test::Beat;
using tavrin_test::Results;

std::string GoldenDir() { return TAVRIN_GOLDEN_DIR; }

std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// One entry of analyser_cases.json. A list that cannot be read gives a
// single case that fails with the reason, so that it cannot pass unnoticed.
struct GoldenCase {
  std::string name;
  std::string input;  // the recording's file name in the recordings folder
  long long firstSample = 0;
  long long samples = 0;
  int samplingRate = 0;
  int dataWindow = 0;
  int nWinsForPressure = 0;
  long long block = 0;
  long long beats = 0;
  // Empty for a case read from the list; otherwise it holds the reason the list failed, which the
  // test reports before doing anything else.
  std::string problem;
};

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

// Any exception raised while reading the file or an entry throws away everything read so far. It
// is replaced by one failing case that carries the message and the hint. A list with no entries
// gives a failing no_cases case instead.
std::vector<GoldenCase> ReadCases() {
  const std::string path = GoldenDir() + "/analyser_cases.json";
  const std::string hint = " (set the CMake cache variable TAVRIN_GOLDEN_DIR)";
  std::vector<GoldenCase> cases;
  try {
    const tavrin_test::Json list = tavrin_test::ReadJsonFile(path);
    for (size_t i = 0; i < list.size(); ++i) {
      const tavrin_test::Json& c = list[i];
      GoldenCase g;
      g.name = c["name"].asString();
      g.input = c["input"].asString();
      g.firstSample = c["first_sample"].asInt();
      g.samples = c["samples"].asInt();
      g.samplingRate = static_cast<int>(c["samplingRate"].asInt());
      g.dataWindow = static_cast<int>(c["dataWindow"].asInt());
      g.nWinsForPressure = static_cast<int>(c["nWinsForPressure"].asInt());
      g.block = c["block"].asInt();
      g.beats = c["beats"].asInt();
      cases.push_back(g);
    }
    if (cases.empty()) cases.push_back({"no_cases", {}, 0, 0, 0, 0, 0, 0, 0, "no case in " + path});
  } catch (const std::exception& e) {
    cases = {{"case_list_unreadable", {}, 0, 0, 0, 0, 0, 0, 0, e.what() + hint}};
  }
  return cases;
}

// The columns of a beat row after the samples pushed, in file order.
struct Column {
  const char* name;
  double Results::*value;
};

// Order matters: ReadBeats builds the expected header from these names and reads the fields in
// this order.
constexpr Column kColumns[] = {
    {"rr", &Results::rrMs},
    {"hr", &Results::heartRateBpm},
    {"lastRpeakIndex", &Results::rPeakIndex},
    {"moda", &Results::modeS},
    {"amplModa", &Results::modeAmplitudePercent},
    {"variationDist", &Results::variationRangeS},
    {"pressureIndex", &Results::stressIndex},
};

// The first line must be exactly pushed, the column names and signalCorrupted, comma-separated, or
// the file is rejected. Blank lines are skipped. Fields are parsed with strtoll or strtod, which
// give 0 for text that is not a number. signalCorrupted is true only for the text 1.
std::vector<Beat> ReadBeats(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open reference trace " + path);
  std::string line;
  std::getline(in, line);
  std::string header = "pushed";
  for (const Column& column : kColumns) header += std::string(",") + column.name;
  if (line != header + ",signalCorrupted") throw std::runtime_error("unexpected header in " + path);
  std::vector<Beat> rows;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::stringstream fields(line);
    std::string field;
    Beat row;
    std::getline(fields, field, ',');
    row.pushed = std::strtoll(field.c_str(), nullptr, 10);
    for (const Column& column : kColumns) {
      std::getline(fields, field, ',');
      row.results.*column.value = std::strtod(field.c_str(), nullptr);
    }
    std::getline(fields, field, ',');
    row.corrupted = field == "1";
    rows.push_back(row);
  }
  return rows;
}

class GoldenTraceTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTraceTest, EveryReportedBeatMatchesBitForBit) {
  const GoldenCase& c = GetParam();
  // The checks run in order: first the case's problem, then that the recording covers firstSample
  // + samples, then that the reference row count equals the listed beats, all before the analyser
  // runs.
  ASSERT_TRUE(c.problem.empty()) << c.problem;

  const std::vector<double> record =
      tavrin_test::LoadVoltsFromFile(std::string(TAVRIN_ECG_DATA_DIR) + "/" + c.input);
  ASSERT_GE(static_cast<long long>(record.size()), c.firstSample + c.samples);
  const std::vector<Beat> expected = ReadBeats(GoldenDir() + "/" + c.name + ".beats.csv");
  ASSERT_EQ(static_cast<long long>(expected.size()), c.beats);

  tavrin_test::AnalyserPtr lib =
      tavrin_test::MakeAnalyser(c.samplingRate, c.dataWindow, c.nWinsForPressure);
  // The host gets the slice that starts at firstSample and is c.samples long, in blocks of
  // c.block; only its beats are compared.
  const std::vector<Beat> actual =
      tavrin_test::RunHost(lib.get(), record.data() + c.firstSample, static_cast<size_t>(c.samples),
                           static_cast<size_t>(c.block))
          .beats;

  // Rows are compared up to the shorter list first, so a count mismatch is reported after any row
  // that differs.
  const size_t common = std::min(expected.size(), actual.size());
  for (size_t i = 0; i < common; ++i) {
    SCOPED_TRACE("beat row " + std::to_string(i));
    // A different pushed count means the rows are out of step, so the row's other comparisons
    // would mean nothing and the test stops here.
    ASSERT_EQ(actual[i].pushed, expected[i].pushed);
    for (const Column& column : kColumns) {
      const double a = actual[i].results.*column.value;
      const double e = expected[i].results.*column.value;
      EXPECT_EQ(Bits(a), Bits(e)) << column.name << ": " << a << " vs " << e;
    }
    EXPECT_EQ(actual[i].corrupted, expected[i].corrupted);
    // Stops at the first row with a failure, so one divergence does not flood the output with
    // every later row.
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(actual.size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTraceTest, ::testing::ValuesIn(ReadCases()),
                         tavrin_test::CaseName());

}  // namespace
