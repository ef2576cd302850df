// Reading the real ECG recordings of TAVRIN_ECG_DATA_DIR: float32 samples in
// millivolts (NAME_RATEhz.f32) and reference beats (NAME_RATEhz.beats, one
// "sample_index label" per line). Used by the tests and the benchmarks.
#ifndef TAVRIN_TESTS_SUPPORT_ECG_RECORDS_H
#define TAVRIN_TESTS_SUPPORT_ECG_RECORDS_H

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef TAVRIN_ECG_DATA_DIR
#  error "TAVRIN_ECG_DATA_DIR must name the folder of the ECG recordings"
#endif

namespace tavrin_test {

inline std::string EcgFilePath(const std::string& record, int samplingRate,
                               const std::string& extension) {
  const std::string folder = TAVRIN_ECG_DATA_DIR;
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    throw std::runtime_error("ECG recordings folder not found: " + folder +
                             " (configure with -DTAVRIN_ECG_DATA_DIR=<folder>)");
  }
  return folder + "/" + record + "_" + std::to_string(samplingRate) + "hz" + extension;
}

// The samples of a float32 millivolt file in volts, as a host pushes them.
inline std::vector<double> LoadVoltsFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open ECG recording " + path);
  std::vector<double> volts;
  float millivolts = 0.0f;
  while (in.read(reinterpret_cast<char*>(&millivolts), sizeof millivolts)) {
    volts.push_back(static_cast<double>(millivolts) / 1000.0);
  }
  if (volts.empty()) throw std::runtime_error("empty ECG recording " + path);
  return volts;
}

// The samples of a recording in volts.
inline std::vector<double> LoadEcgVolts(const std::string& record, int samplingRate) {
  return LoadVoltsFromFile(EcgFilePath(record, samplingRate, ".f32"));
}

// The sample indices of the reference beats of a recording.
inline std::vector<int64_t> LoadReferenceBeats(const std::string& record, int samplingRate) {
  const std::string path = EcgFilePath(record, samplingRate, ".beats");
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open reference beats " + path);
  std::vector<int64_t> beats;
  int64_t index = 0;
  std::string label;
  while (in >> index >> label) beats.push_back(index);
  if (beats.empty()) throw std::runtime_error("no reference beats in " + path);
  return beats;
}

}  // namespace tavrin_test

#endif  // TAVRIN_TESTS_SUPPORT_ECG_RECORDS_H
