// Drives the analyser as a host does over recorded ECG and compares every
// reported beat, bit for bit, with reference traces computed independently.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ecg_records.h"
#include "support/mini_json.h"
#include "tavrin_utils.h"

namespace {

std::string GoldenDir() { return TAVRIN_GOLDEN_DIR; }

std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct BeatRow {
  long long pushed = 0;
  double values[7] = {};  // rr, hr, lastRpeakIndex, moda, amplModa, variationDist, pressureIndex
  bool corrupted = false;
};

const char* const kColumns[7] = {"rr",       "hr",            "lastRpeakIndex", "moda",
                                 "amplModa", "variationDist", "pressureIndex"};

std::vector<BeatRow> ReadBeats(const std::string& path) {
  std::ifstream in(path);
  std::vector<BeatRow> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::stringstream fields(line);
    std::string field;
    BeatRow row;
    std::getline(fields, field, ',');
    row.pushed = std::strtoll(field.c_str(), nullptr, 10);
    for (double& value : row.values) {
      std::getline(fields, field, ',');
      value = std::strtod(field.c_str(), nullptr);
    }
    std::getline(fields, field, ',');
    row.corrupted = field == "1";
    rows.push_back(row);
  }
  return rows;
}

std::vector<BeatRow> RunHost(const tavrin_test::Json& c, const std::vector<double>& record) {
  const long long first = c["first_sample"].asInt();
  const long long count = c["samples"].asInt();
  const long long block = c["block"].asInt();
  _TavrinMathLib* lib =
      createTavrinMathLib(static_cast<int>(c["samplingRate"].asInt()),
                          static_cast<int>(c["dataWindow"].asInt()),
                          static_cast<int>(c["nWinsForPressure"].asInt()));
  TavrinMathLibInitFilter(lib);
  std::vector<BeatRow> rows;
  std::vector<double> volts;
  for (long long pushed = 0; pushed < count;) {
    const long long n = std::min(block, count - pushed);
    volts.clear();
    for (long long i = 0; i < n; ++i) volts.push_back(record[first + pushed + i]);
    TavrinMathLibPushData(lib, volts.data(), volts.size());
    TavrinMathLibProcessDataArr(lib);
    pushed += n;
    if (TavrinMathLibRRdetected(lib)) {
      BeatRow row;
      row.pushed = pushed;
      row.values[0] = TavrinMathLibGetRR(lib);
      row.values[1] = TavrinMathLibGetHR(lib);
      row.values[2] = TavrinMathGetLastRpeakIndex(lib);
      row.values[3] = TavrinMathLibGetModa(lib);
      row.values[4] = TavrinMathLibGetAmplModa(lib);
      row.values[5] = TavrinMathLibGetVariationDist(lib);
      row.values[6] = TavrinMathLibGetPressureIndex(lib);
      row.corrupted = TavrinMathLibInitialSignalCorrupted(lib);
      rows.push_back(row);
      TavrinMathLibSetRRchecked(lib);
    }
  }
  freeTavrinMathLib(lib);
  return rows;
}

class GoldenTraceTest : public ::testing::TestWithParam<int> {};

TEST_P(GoldenTraceTest, EveryReportedBeatMatchesBitForBit) {
  const std::string casesPath = GoldenDir() + "/analyser_cases.json";
  std::ifstream probe(casesPath);
  ASSERT_TRUE(probe.good()) << "reference traces not found: " << casesPath
                            << " (set the CMake cache variable TAVRIN_GOLDEN_DIR)";
  const tavrin_test::Json cases = tavrin_test::ReadJsonFile(casesPath);
  const size_t index = static_cast<size_t>(GetParam());
  if (index >= cases.size()) GTEST_SKIP() << "no case " << index;
  const tavrin_test::Json& c = cases[index];
  const std::string name = c["name"].asString();
  SCOPED_TRACE(name);

  // A case names its input recording by file name, in the recordings folder.
  const std::string recordPath = std::string(TAVRIN_ECG_DATA_DIR) + "/" + c["input"].asString();
  const std::vector<double> record = tavrin_test::LoadVoltsFromFile(recordPath);
  ASSERT_GE(static_cast<long long>(record.size()),
            c["first_sample"].asInt() + c["samples"].asInt());

  const std::vector<BeatRow> expected = ReadBeats(GoldenDir() + "/" + name + ".beats.csv");
  ASSERT_EQ(static_cast<long long>(expected.size()), c["beats"].asInt());
  const std::vector<BeatRow> actual = RunHost(c, record);

  const size_t common = std::min(expected.size(), actual.size());
  for (size_t i = 0; i < common; ++i) {
    SCOPED_TRACE("beat row " + std::to_string(i));
    ASSERT_EQ(actual[i].pushed, expected[i].pushed);
    for (int k = 0; k < 7; ++k) {
      EXPECT_EQ(Bits(actual[i].values[k]), Bits(expected[i].values[k]))
          << kColumns[k] << ": " << actual[i].values[k] << " vs " << expected[i].values[k];
    }
    EXPECT_EQ(actual[i].corrupted, expected[i].corrupted);
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(actual.size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTraceTest, ::testing::Values(0, 1, 2));

}  // namespace
