// libFuzzer target for the whole C interface: the input is a program of calls
// over all 37 functions, with several analysers, filters and lists alive at
// once. Besides the sanitizers, every step checks what the public header
// promises:
//   - the error flag: cleared on entry, set exactly when the call failed, and
//     a failed call returns 0.0, NULL or 0; a NULL flag pointer is accepted;
//   - NULL handles give the neutral results (0.0, false, and true for the
//     corrupted-start flag) and change nothing;
//   - the last R-peak index is finite, whole, never negative, below the number
//     of samples pushed since the analyser started over, and never decreases
//     unless the corrupted-start flag is up (the host's own reset and clearing
//     start the count over);
//   - getters compute nothing: two reads agree; the host's reset keeps the
//     results and lowers both flags; clearing keeps the results;
//   - an analyser with an unsupported rate stays inert;
//   - while the samples pushed before each process call stay below the
//     documented limit, an analyser set up with a documented data window
//     reads, after every process call, exactly what a twin fed the same
//     samples one sample per push (each processed) reads: every result and
//     both flags, bit for bit, restarts included;
//   - a filter filters an array as it filters the values one by one, a list's
//     copy of a filter starts from the filter's creation text with zero state,
//     a reset filter starts over, and cleared filters and lists pass values
//     through unchanged;
//   - the catalogue has every design it lists and none for a frequency that is
//     NaN, infinite or outside the range of int.
//
// The samples are real ECG from the project's recordings (TAVRIN_ECG_DATA_DIR),
// mixed with hostile values. The replay test counts the beats each input
// reaches (see api_fuzz.h).

#include "api_fuzz.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/ecg_records.h"
#include "tavrin_utils.h"

namespace {

// ---- Failing ----------------------------------------------------------------------

[[noreturn]] void Fail(const char* what, int line) {
  std::fprintf(stderr, "api_fuzz: broken promise (line %d): %s\n", line, what);
  std::abort();
}

#define PROMISE(condition, what)            \
  do {                                      \
    if (!(condition)) Fail(what, __LINE__); \
  } while (0)

// Equal bit for bit, every NaN equal to every NaN.
bool Same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameArrays(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!Same(a[i], b[i])) return false;
  }
  return true;
}

// With API_FUZZ_TRACE set, the calls and results of each input are printed:
// run the replay program on one input to see how it breaks a promise.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) {
  static const bool enabled = std::getenv("API_FUZZ_TRACE") != nullptr;
  if (!enabled) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

// ---- Reading the program ----------------------------------------------------------

class Program {
 public:
  Program(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool done() const { return at_ >= size_; }
  // Past the end every read gives 0.
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t Short() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
  std::uint32_t Word() { return Short() | (static_cast<std::uint32_t>(Short()) << 16); }
  int Int() {
    const std::uint32_t w = Word();
    int value = 0;
    std::memcpy(&value, &w, sizeof value);
    return value;
  }
  template <class T, std::size_t N>
  const T& Pick(const std::array<T, N>& table) {
    return table[Byte() % N];
  }
  // The next count bytes (fewer at the end of the program).
  std::string Text(std::size_t count) {
    count = std::min(count, size_ - std::min(at_, size_));
    std::string text(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// ---- Values ----------------------------------------------------------------------

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Hostile sample values, in volts.
// clang-format off
constexpr std::array<double, 16> kHostileVolts = {
    0.0,     -0.0,    std::numeric_limits<double>::denorm_min(), -1e-310, 1e-3,
    DBL_MAX, -DBL_MAX, 1.7e302, -1.7e302, 1e200, 1e100, kNaN, kInf, -kInf, 2.5e-3, -2.5e-3};
// clang-format on

constexpr std::array<int, 16> kRates = {250, 500, 1000, 250, 500, 1000, 250,  INT_MAX,
                                        -1,  0,   9,    10,  249, 251,  1001, INT_MIN};

constexpr std::array<int, 12> kOddWindows = {
    INT_MIN, INT_MIN + 15000, -1000000000, -1, 0, 1, 24, 15000, 14975, 1000000000, INT_MAX, 7};

constexpr std::array<int, 12> kIntervalCounts = {20, 10,  6,    2,       1,       0,
                                                 -1, 100, 1000, INT_MIN, INT_MAX, 7};

constexpr std::array<int, 10> kSmallBlocks = {0, 1, 2, 24, 25, 26, 99, 100, 101, 1000};

// Around the documented push limits (14974, 14949, 14899), the buffer size
// and its room.
constexpr std::array<int, 14> kBigBlocks = {9000,  12000, 13500, 14899, 14900, 14949, 14950,
                                            14974, 14975, 15000, 15001, 20000, 30000, 30001};

constexpr std::array<int, 12> kAverageCounts = {1,  2,   6,       10,      11, 0,
                                                -1, 100, INT_MIN, INT_MAX, 3,  5};

// clang-format off
constexpr std::array<double, 16> kFrequencies = {
    kNaN, kInf, -kInf, -0.0, 0.0, 1e300, -1e300, 0.5, 50.0, 50.5, 2147483648.0, -2147483649.0,
    2147483647.0, std::numeric_limits<double>::denorm_min(), 5.0, 15.0};
// clang-format on

constexpr std::array<int, 10> kCatalogueRates = {250, 500,  1000,    0,       -1,
                                                 360, 2000, INT_MIN, INT_MAX, 125};

constexpr std::array<int, 8> kIds = {0, -1, 999, 1000, 9999, 10000, INT_MIN, INT_MAX};

// Coefficient texts to start from; the program may also bring its own.
const char* const kTexts[] = {
    "K = .9875121748695907\n\nTerm 1:\n1, -1\n1, -.9875119299073143\n\n"
    "Term 2:\n1, -2., 1\n1, -1.987355494206334, .9875124198318671\n",
    "K = 1.33592000278565e-02\n\nTerm 1:\n1, 0, -1\n1, -1.879593595875511, .8987098877918256\n\n"
    "Term 2:\n1, 0, -1\n1, -1.681353856955224, .7798921439604281\n\n",
    "K = 2\r\nTerm 1:\r\n1, 1\r\n1, 0.5\r\n",
    "K = 1e308\nTerm 1:\n1, 0, 0\n1, -2, 1\n",
    "",
};
constexpr std::size_t kTextCount = sizeof kTexts / sizeof kTexts[0];

// ---- Real ECG ----------------------------------------------------------------------

// The first 60 s of three recordings (ordinary, inverted QRS, noisy) at the
// analyser's three rates, in volts.
struct Excerpts {
  static constexpr int kRecords = 3;
  std::vector<double> volts[kRecords][3];

  Excerpts() {
    const char* const records[kRecords] = {"mitdb100", "mghdb_03700181", "chal2015_a103l"};
    const int rates[3] = {250, 500, 1000};
    for (int r = 0; r < kRecords; ++r) {
      for (int k = 0; k < 3; ++k) {
        std::vector<double> all = tavrin_test::LoadEcgVolts(records[r], rates[k]);
        all.resize(std::min(all.size(), static_cast<std::size_t>(60 * rates[k])));
        volts[r][k] = std::move(all);
      }
    }
  }

  const std::vector<double>& For(int record, int samplingRate) const {
    const int k = samplingRate == 1000 ? 2 : samplingRate == 500 ? 1 : 0;
    return volts[record % kRecords][k];
  }
};

const Excerpts& Ecg() {
  static const Excerpts excerpts;
  return excerpts;
}

struct Catalogue {
  std::vector<_FilterParam> records;
  Catalogue() {
    bool error = true;
    int count = 0;
    get_preinstalled_filter_count(&count, &error);
    PROMISE(!error && count == 151, "the catalogue holds 151 designs");
    records.resize(static_cast<std::size_t>(count));
    get_preinstalled_filter_list(records.data(), &error);
    PROMISE(!error, "the catalogue lists its designs");
  }
};

const Catalogue& Designs() {
  static const Catalogue catalogue;
  return catalogue;
}

// ---- Error flags -----------------------------------------------------------------

// Where a call reports: nowhere, or a flag that is up or down before the call.
class ErrorArg {
 public:
  explicit ErrorArg(std::uint8_t choice) : null_(choice % 3 == 0), flag_(choice % 3 == 1) {}
  bool* get() { return null_ ? nullptr : &flag_; }
  // The call failed exactly when `failed` says so (nothing to check without a flag).
  void Expect(bool failed, const char* what) const {
    if (!null_ && flag_ != failed) Fail(what, __LINE__);
  }
  bool Raised() const { return !null_ && flag_; }
  bool Known() const { return !null_; }

 private:
  bool null_;
  bool flag_;
};

// The calls that filters and lists share.
template <class Handle>
struct ChainCalls {
  double (*filter)(Handle*, double, bool*);
  void (*filterArray)(Handle*, double*, int, bool*);
  void (*reset)(Handle*, bool*);
  void (*clear)(Handle*, bool*);
};
const ChainCalls<TFilterHandle> kFilterCalls = {TFilter_Filter, TFilter_Filter_array, TFilter_Reset,
                                                TFilter_ClearParams};
const ChainCalls<TFilterListHandle> kListCalls = {TFilterList_Filter, TFilterList_Filter_array,
                                                  TFilterList_Reset, TFilter_List_ClearFilters};

// ---- Analysers -------------------------------------------------------------------

struct AnalyserDeleter {
  void operator()(_TavrinMathLib* lib) const { freeTavrinMathLib(lib); }
};
using AnalyserPtr = std::unique_ptr<_TavrinMathLib, AnalyserDeleter>;

bool SupportedRate(int rate) { return rate == 250 || rate == 500 || rate == 1000; }

// The most samples the header allows between two process calls: up to it,
// any split gives what one-sample pushes give.
int DocumentedPushLimit(int rate) { return 15000 - rate / 10 - 1; }

// A data window the header allows: at most 6 * rate, whole hops below it.
bool DocumentedWindow(int rate, int window) {
  const long long below = 6LL * rate - window;
  return below >= 0 && below % (rate / 10) == 0;
}

struct Results {
  double rr, hr, index, moda, amplModa, variation, pressure;
  bool detected, corrupted;

  static Results Read(_TavrinMathLib* lib) {
    return {TavrinMathLibGetRR(lib),
            TavrinMathLibGetHR(lib),
            TavrinMathGetLastRpeakIndex(lib),
            TavrinMathLibGetModa(lib),
            TavrinMathLibGetAmplModa(lib),
            TavrinMathLibGetVariationDist(lib),
            TavrinMathLibGetPressureIndex(lib),
            TavrinMathLibRRdetected(lib),
            TavrinMathLibInitialSignalCorrupted(lib)};
  }
  bool SameValues(const Results& o) const {
    return Same(rr, o.rr) && Same(hr, o.hr) && Same(index, o.index) && Same(moda, o.moda) &&
           Same(amplModa, o.amplModa) && Same(variation, o.variation) && Same(pressure, o.pressure);
  }
  bool AllZero() const {
    return rr == 0.0 && hr == 0.0 && index == 0.0 && moda == 0.0 && amplModa == 0.0 &&
           variation == 0.0 && pressure == 0.0 && !detected && !corrupted;
  }
};

// One analyser slot: the analyser, its twin fed one sample per push, and what
// the checks remember about it.
struct AnalyserSlot {
  AnalyserPtr lib;
  AnalyserPtr twin;  // null once the two may legitimately differ
  int rate = 0;
  int record = 0;
  // Every speed-th excerpt sample: the heart beats speed times faster (up to
  // about 300 beats per minute).
  int speed = 1;
  std::size_t cursor = 0;  // next excerpt sample to push
  // Since creation, the host's reset or clearing.
  long long pushedSinceStart = 0;
  double lastIndex = 0.0;
  double keptIndex = -1.0;       // the index that clearing kept, from before it
  long long pendingSamples = 0;  // pushed, not processed yet
  bool setUp = false;            // has its filters: processing runs
};

constexpr std::size_t kAnalysers = 3;
constexpr std::size_t kFilters = 4;
constexpr std::size_t kLists = 3;
// Samples one input may push in all, so that an input runs in milliseconds.
constexpr long long kSampleBudget = 150000;

class Session {
 public:
  explicit Session(Program& program) : p_(program) {}
  ~Session() {
    bool error = false;
    for (TFilterHandle*& f : filters_) delete_TFilter(f, &error);
    for (TFilterListHandle*& l : lists_) delete_TFilterList(l, &error);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void Run() {
    while (!p_.done()) Step(p_.Byte());
  }

  long long beats() const { return beats_; }

 private:
  void Step(std::uint8_t op) {
    Trace("op %d\n", op % 20);
    // clang-format off
    switch (op % 20) {
      case 0: CreateAnalyser(); break;
      case 1: FreeAnalyser(); break;
      case 2: InitFilter(); break;
      case 3: PushFromProgram(); break;
      case 4: Process(Slot()); break;
      case 5: Stream(); break;
      case 6: AcknowledgeBeat(); break;
      case 7: HostReset(); break;
      case 8: Clear(); break;
      case 9: SetPressureAverage(); break;
      case 10: NullAnalyser(); break;
      case 11: CreateFilterFromText(); break;
      case 12: CreateFilterFromCatalogue(); break;
      case 13: UseFilter(); break;
      case 14: DeleteFilter(); break;
      case 15: CreateOrDeleteList(); break;
      case 16: UseList(); break;
      case 17: NullFilterFamily(); break;
      case 18: FilterPromises(); break;
      default: PushFromProgram(); break;
    }
    // clang-format on
  }

  AnalyserSlot& Slot() { return analysers_[p_.Byte() % kAnalysers]; }

  // ---- Analyser calls ----

  void CreateAnalyser() {
    AnalyserSlot& s = Slot();
    const int rate = (p_.Byte() & 0x80) != 0 ? p_.Int() : p_.Pick(kRates);
    const int usual = SupportedRate(rate) ? rate : 250;
    int window = 0;
    switch (p_.Byte() % 4) {
      case 0:
        window = 6 * usual;
        break;
      case 1:
        window = 6 * usual - usual / 10 * (p_.Byte() % 70);
        break;
      case 2:
        window = p_.Pick(kOddWindows);
        break;
      default:
        window = p_.Int();
        break;
    }
    const int intervals = (p_.Byte() & 0x80) != 0 ? p_.Int() : p_.Pick(kIntervalCounts);
    s = AnalyserSlot{};
    Trace("  create(%d, %d, %d)\n", rate, window, intervals);
    s.lib.reset(createTavrinMathLib(rate, window, intervals));
    PROMISE(s.lib != nullptr, "an analyser is created whatever its arguments");
    if (SupportedRate(rate) && DocumentedWindow(rate, window)) {
      s.twin.reset(createTavrinMathLib(rate, window, intervals));
    }
    s.rate = rate;
    const std::uint8_t source = p_.Byte();
    s.record = source % Excerpts::kRecords;
    s.speed = 1 + source / Excerpts::kRecords % 4;
    if ((p_.Byte() & 1) != 0) SetUp(s);  // or never
    Check(s);
  }

  void SetUp(AnalyserSlot& s) {
    Settle(s);
    TavrinMathLibInitFilter(s.lib.get());
    TavrinMathLibInitFilter(s.twin.get());
    s.setUp = true;
  }

  void FreeAnalyser() {
    AnalyserSlot& s = Slot();
    s = AnalyserSlot{};
  }

  void InitFilter() {
    AnalyserSlot& s = Slot();
    SetUp(s);
    Check(s);
  }

  // A call that changes the analyser, other than processing, right after an
  // unprocessed push: the twin has processed that push already.
  void Settle(AnalyserSlot& s) {
    if (s.pendingSamples > 0) s.twin.reset();
    s.pendingSamples = 0;
  }

  int BlockLength(AnalyserSlot& s, std::uint8_t choice) {
    const int hop = std::clamp(SupportedRate(s.rate) ? s.rate / 10 : 25, 1, 100);
    switch (choice % 8) {
      case 1:
        return p_.Pick(kSmallBlocks);
      case 2:
        return p_.Pick(kBigBlocks);
      case 3:
        return p_.Short();
      case 4:
        return hop * (1 + p_.Byte());
      default:
        return hop;
    }
  }

  void PushFromProgram() {
    AnalyserSlot& s = Slot();
    const int length = BlockLength(s, p_.Byte());
    const std::uint8_t mode = p_.Byte();
    Push(s, length, mode, p_.Byte() % 4);
  }

  // Pushes the next excerpt samples; mode bit 4 replaces them all by one
  // hostile value, bit 6 passes NULL samples; then `mutations` runs of
  // hostile values, placed by the program.
  void Push(AnalyserSlot& s, int length, std::uint8_t mode, int mutations) {
    length = static_cast<int>(std::clamp<long long>(length, 0, kSampleBudget - budgetUsed_));
    budgetUsed_ += length;

    const std::vector<double>& ecg = Ecg().For(s.record, s.rate);
    std::vector<double> block(static_cast<std::size_t>(length));
    for (double& x : block) {
      x = ecg[s.cursor];
      s.cursor = (s.cursor + static_cast<std::size_t>(s.speed)) % ecg.size();
    }
    if ((mode & 0x10) != 0 && !block.empty()) {
      std::fill(block.begin(), block.end(), p_.Pick(kHostileVolts));
    }
    for (int m = 0; m < mutations && !block.empty(); ++m) {
      const std::size_t at = p_.Short() % block.size();
      const double value = p_.Pick(kHostileVolts);
      const std::size_t run = std::min<std::size_t>(1 + p_.Byte(), block.size() - at);
      std::fill_n(block.begin() + static_cast<std::ptrdiff_t>(at), run, value);
    }

    if ((mode & 0x40) != 0 && length > 0) {
      // NULL samples do nothing.
      TavrinMathLibPushData(s.lib.get(), nullptr, block.size());
      Check(s);
      return;
    }
    Trace("  push %d samples (mode %d)\n", length, mode);
    TavrinMathLibPushData(s.lib.get(), block.data(), block.size());
    if (s.lib == nullptr || block.empty()) return;
    s.pushedSinceStart += length;
    s.pendingSamples += length;
    // The promise holds while the samples pushed before a process call stay
    // within the limit, in an analyser that processes them.
    if (s.pendingSamples > DocumentedPushLimit(s.rate) || !s.setUp) s.twin.reset();
    if (s.twin != nullptr) {
      for (const double x : block) {
        TavrinMathLibPushData(s.twin.get(), &x, 1);
        TavrinMathLibProcessDataArr(s.twin.get());
      }
    }
    Check(s);
  }

  void Process(AnalyserSlot& s) {
    TavrinMathLibProcessDataArr(s.lib.get());
    s.pendingSamples = 0;
    Check(s);
    if (s.twin != nullptr) {
      const Results mine = Results::Read(s.lib.get());
      const Results twin = Results::Read(s.twin.get());
      Trace(
          "  index %.0f/%.0f, HR %g/%g, new beat %d/%d, corrupted %d/%d (one-sample twin second)\n",
          mine.index, twin.index, mine.hr, twin.hr, mine.detected, twin.detected, mine.corrupted,
          twin.corrupted);
      PROMISE(mine.SameValues(twin),
              "pushes within the limit give every result of one-sample pushes, bit for bit");
      PROMISE(mine.detected == twin.detected && mine.corrupted == twin.corrupted,
              "pushes within the limit raise the flags when one-sample pushes do");
    }
  }

  // Push and process block after block, as a streaming host does, reading
  // the results of every new beat.
  void Stream() {
    AnalyserSlot& s = Slot();
    const int blocks = 1 + p_.Byte();
    const std::uint8_t lengthChoice = p_.Byte();
    const int length = BlockLength(s, lengthChoice);
    for (int b = 0; b < blocks && budgetUsed_ < kSampleBudget; ++b) {
      Push(s, length, 0, 0);
      Process(s);
      if (TavrinMathLibRRdetected(s.lib.get())) {
        ++beats_;
        Settle(s);
        TavrinMathLibSetRRchecked(s.lib.get());
        TavrinMathLibSetRRchecked(s.twin.get());
        PROMISE(!TavrinMathLibRRdetected(s.lib.get()), "acknowledging lowers the new-beat flag");
      }
    }
  }

  void AcknowledgeBeat() {
    AnalyserSlot& s = Slot();
    if (TavrinMathLibRRdetected(s.lib.get())) ++beats_;
    Settle(s);
    TavrinMathLibSetRRchecked(s.lib.get());
    TavrinMathLibSetRRchecked(s.twin.get());
    PROMISE(!TavrinMathLibRRdetected(s.lib.get()), "acknowledging lowers the new-beat flag");
    Check(s);
  }

  void HostReset() {
    AnalyserSlot& s = Slot();
    const Results before = Results::Read(s.lib.get());
    Settle(s);
    TavrinMathLibResetDataProcess(s.lib.get());
    TavrinMathLibResetDataProcess(s.twin.get());
    if (s.lib == nullptr) return;
    s.setUp = true;
    const Results after = Results::Read(s.lib.get());
    PROMISE(Same(after.rr, before.rr) && Same(after.hr, before.hr) &&
                Same(after.moda, before.moda) && Same(after.amplModa, before.amplModa) &&
                Same(after.variation, before.variation) && Same(after.pressure, before.pressure),
            "the host's reset keeps the results but the last R-peak index readable");
    PROMISE(after.index == 0.0, "the host's reset sets the last R-peak index to 0");
    PROMISE(!after.detected && !after.corrupted, "the host's reset lowers both flags");
    Restarted(s);
    Check(s);
  }

  void Clear() {
    AnalyserSlot& s = Slot();
    const Results before = Results::Read(s.lib.get());
    TavrinMathLibClearData(s.lib.get());
    s.twin.reset();
    s.pendingSamples = 0;
    s.setUp = false;
    PROMISE(Results::Read(s.lib.get()).SameValues(before), "clearing keeps the results");
    Restarted(s);
    s.keptIndex = before.index;
    Check(s);
  }

  // Training starts over: so does the count of samples.
  static void Restarted(AnalyserSlot& s) {
    s.pushedSinceStart = 0;
    s.lastIndex = -1.0;
    s.keptIndex = -1.0;
  }

  void SetPressureAverage() {
    AnalyserSlot& s = Slot();
    const int n = (p_.Byte() & 0x80) != 0 ? p_.Int() : p_.Pick(kAverageCounts);
    Settle(s);
    TavrinMathLibSetPressureAverage(s.lib.get(), n);
    TavrinMathLibSetPressureAverage(s.twin.get(), n);
    Check(s);
  }

  // The promises that hold after every call.
  void Check(AnalyserSlot& s) {
    _TavrinMathLib* lib = s.lib.get();
    if (lib == nullptr) return;
    const Results r = Results::Read(lib);
    PROMISE(Results::Read(lib).SameValues(r), "reading a result changes nothing");
    PROMISE(std::isfinite(r.index) && r.index >= 0.0 && std::floor(r.index) == r.index,
            "the last R-peak index is finite, whole and not negative");
    // Clearing keeps the last index until training after it finds a beat.
    if (r.index != s.keptIndex) {
      PROMISE(r.index == 0.0 || r.index < static_cast<double>(s.pushedSinceStart),
              "the last R-peak index names a sample that was pushed");
      PROMISE(r.corrupted || r.index >= s.lastIndex,
              "the last R-peak index never decreases without the corrupted-start flag");
      s.lastIndex = r.index;
      s.keptIndex = -1.0;
    }
    if (!SupportedRate(s.rate)) PROMISE(r.AllZero(), "an analyser with another rate stays inert");
  }

  void NullAnalyser() {
    TavrinMathLibInitFilter(nullptr);
    const double samples[2] = {0.001, kNaN};
    TavrinMathLibPushData(nullptr, samples, 2);
    TavrinMathLibProcessDataArr(nullptr);
    TavrinMathLibSetRRchecked(nullptr);
    TavrinMathLibSetPressureAverage(nullptr, p_.Int());
    TavrinMathLibResetDataProcess(nullptr);
    TavrinMathLibClearData(nullptr);
    const Results r = Results::Read(nullptr);
    PROMISE(r.rr == 0.0 && r.hr == 0.0 && r.index == 0.0 && r.moda == 0.0 && r.amplModa == 0.0 &&
                r.variation == 0.0 && r.pressure == 0.0 && !r.detected && r.corrupted,
            "a NULL analyser gives the neutral results");
    freeTavrinMathLib(nullptr);
    // A zero count does nothing, whatever the pointer.
    AnalyserSlot& s = Slot();
    TavrinMathLibPushData(s.lib.get(), samples, 0);
    Check(s);
  }

  // ---- Filters ----

  std::string ProgramText() {
    const std::uint8_t choice = p_.Byte();
    if (choice < 0x80) return kTexts[choice % kTextCount];
    return p_.Text(p_.Byte());  // ends at its first NUL, as a C caller's text does
  }

  TFilterHandle*& FilterSlot() { return filters_[p_.Byte() % kFilters]; }
  TFilterListHandle*& ListSlot() { return lists_[p_.Byte() % kLists]; }

  void Replace(TFilterHandle*& slot, TFilterHandle* filter) {
    ErrorArg e(p_.Byte());
    delete_TFilter(slot, e.get());
    e.Expect(false, "deleting a filter cannot fail");
    slot = filter;
  }

  void ExpectId(TFilterHandle* filter) {
    ErrorArg e(p_.Byte());
    const int id = getID_TFilter(filter, e.get());
    e.Expect(filter == nullptr, "getID fails for a NULL filter only");
    PROMISE(filter == nullptr ? id == 0 : (1000 <= id && id <= 9999),
            "a filter's identifier lies in 1000..9999, 0 for NULL");
  }

  void CreateFilterFromText() {
    TFilterHandle*& slot = FilterSlot();
    const bool useNull = p_.Byte() == 0xFF;
    std::string text = ProgramText();
    ErrorArg e(p_.Byte());
    TFilterHandle* filter = create_custom_TFilter(useNull ? nullptr : text.data(), e.get());
    PROMISE((filter == nullptr) == useNull, "any text makes a filter, a NULL text none");
    e.Expect(useNull, "creating a filter fails for a NULL text only");
    ExpectId(filter);
    Replace(slot, filter);
  }

  void CreateFilterFromCatalogue() {
    TFilterHandle*& slot = FilterSlot();
    const std::vector<_FilterParam>& designs = Designs().records;
    _FilterParam param = designs[p_.Short() % designs.size()];
    const std::uint8_t change = p_.Byte();
    if ((change & 1) != 0) param.kind = p_.Byte();
    if ((change & 2) != 0) param.samplingRate = p_.Pick(kCatalogueRates);
    if ((change & 4) != 0) param.frequency = p_.Pick(kFrequencies);
    if ((change & 8) != 0) param.samplingRate = p_.Int();
    ErrorArg e(p_.Byte());
    TFilterHandle* filter = create_TFilter_by_param(param, e.get());
    if (e.Known())
      PROMISE(e.Raised() == (filter == nullptr), "the flag is set exactly when NULL is returned");
    const bool listed = std::any_of(designs.begin(), designs.end(), [&](const _FilterParam& d) {
      return d.kind == param.kind && d.samplingRate == param.samplingRate &&
             d.frequency == param.frequency;
    });
    if (listed) PROMISE(filter != nullptr, "every listed design can be created");
    if (!(std::fabs(param.frequency) < 2147483648.0)) {
      PROMISE(filter == nullptr, "no design for a frequency that is NaN, infinite or beyond int");
    }
    ExpectId(filter);
    Replace(slot, filter);
  }

  // Values to filter: ECG in volts, some replaced by hostile values.
  std::vector<double> Values() {
    const std::size_t count = p_.Byte() % 64;
    const std::vector<double>& ecg = Ecg().For(0, 250);
    const std::size_t from = p_.Short() % ecg.size();
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = ecg[(from + i) % ecg.size()];
    const int mutations = p_.Byte() % 4;
    for (int m = 0; m < mutations && count > 0; ++m)
      values[p_.Byte() % count] = p_.Pick(kHostileVolts);
    return values;
  }

  // Calls 0 to 3: filtering one value or an array, resetting, and clearing
  // (after which values pass through unchanged), with the same promises for
  // filters and lists. Returns the call chosen; 4 to 6 are the caller's.
  template <class Handle>
  int UseChain(Handle* handle, const ChainCalls<Handle>& calls, ErrorArg& e) {
    const bool absent = handle == nullptr;
    const int choice = p_.Byte() % 7;
    switch (choice) {
      case 0: {
        const double out = calls.filter(handle, Value(), e.get());
        if (absent) PROMISE(out == 0.0, "a NULL handle gives 0.0");
        e.Expect(absent, "filtering fails for a NULL handle only");
        break;
      }
      case 1:
        FilterArray(handle, calls.filterArray, e);
        break;
      case 2:
        calls.reset(handle, e.get());
        e.Expect(absent, "reset fails for a NULL handle only");
        break;
      case 3: {
        calls.clear(handle, e.get());
        e.Expect(absent, "clearing fails for a NULL handle only");
        if (!absent) {
          const double x = Value();
          PROMISE(Same(calls.filter(handle, x, nullptr), x),
                  "a cleared filter or list passes values through");
        }
        break;
      }
      default:
        break;
    }
    return choice;
  }

  // An array call on part of some values, or on NULL with any count: it fails
  // for a NULL handle, or a NULL array with a positive count, and changes no
  // value when it fails or has nothing to do.
  template <class Handle>
  void FilterArray(Handle* handle, void (*filterArray)(Handle*, double*, int, bool*), ErrorArg& e) {
    std::vector<double> values = Values();
    const int count = (p_.Byte() & 0x80) != 0 ? p_.Int() : static_cast<int>(values.size());
    const bool nullArray = (p_.Byte() & 1) != 0 || values.empty();
    const int usable = nullArray ? count : std::min(count, static_cast<int>(values.size()));
    const std::vector<double> before = values;
    filterArray(handle, nullArray ? nullptr : values.data(), usable, e.get());
    const bool fails = handle == nullptr || (nullArray && usable > 0);
    e.Expect(fails, "an array call fails for a NULL handle, or a NULL array with a count");
    if (fails || usable <= 0)
      PROMISE(SameArrays(values, before), "a failed or empty call changes no value");
  }

  double Value() { return (p_.Byte() & 1) != 0 ? p_.Pick(kHostileVolts) : 0.001 * p_.Byte(); }

  void UseFilter() {
    TFilterHandle* filter = FilterSlot();
    const bool absent = filter == nullptr;
    ErrorArg e(p_.Byte());
    switch (UseChain(filter, kFilterCalls, e)) {
      case 4: {
        const bool useNull = (p_.Byte() & 1) != 0;
        std::string text = ProgramText();
        TFilter_SetParams(filter, useNull ? nullptr : text.data(), e.get());
        e.Expect(absent || useNull, "setting parameters fails for a NULL filter or text only");
        break;
      }
      case 5:
        ExpectId(filter);
        break;
      case 6: {  // without a flag
        const double x = Value();
        const double out = TFilter_Filter(filter, x, nullptr);
        if (absent) PROMISE(out == 0.0, "a NULL filter gives 0.0");
        break;
      }
      default:
        break;
    }
  }

  void DeleteFilter() {
    TFilterHandle*& slot = FilterSlot();
    Replace(slot, nullptr);
  }

  void CreateOrDeleteList() {
    TFilterListHandle*& slot = ListSlot();
    ErrorArg e(p_.Byte());
    delete_TFilterList(slot, e.get());
    e.Expect(false, "deleting a list cannot fail");
    slot = nullptr;
    if ((p_.Byte() & 1) != 0) {
      ErrorArg c(p_.Byte());
      slot = create_TFilterList(c.get());
      PROMISE(slot != nullptr, "a list is created");
      c.Expect(false, "creating a list succeeds");
    }
  }

  void UseList() {
    TFilterListHandle* list = ListSlot();
    const bool absent = list == nullptr;
    ErrorArg e(p_.Byte());
    switch (UseChain(list, kListCalls, e)) {
      case 4: {
        TFilterHandle* filter = FilterSlot();
        TFilterList_AddFilter(list, filter, e.get());
        e.Expect(absent || filter == nullptr, "adding fails for a NULL list or filter only");
        break;
      }
      case 5:
      case 6: {
        TFilterHandle* filter = FilterSlot();
        const int id = (p_.Byte() & 1) != 0 && filter != nullptr ? getID_TFilter(filter, nullptr)
                                                                 : p_.Pick(kIds);
        TFilterList_Delete_TFilter(list, id, e.get());
        e.Expect(absent, "deleting by identifier fails for a NULL list only");
        break;
      }
      default:
        break;
    }
  }

  // Runs call with a fresh error argument and checks that the flag says
  // whether it failed.
  template <class Call>
  void Expect(bool fails, const char* what, Call&& call) {
    ErrorArg e(p_.Byte());
    call(e.get());
    e.Expect(fails, what);
  }

  void NullFilterFamily() {
    double values[3] = {1.0, kNaN, -2.0};
    char text[] = "K = 1\n";
    Expect(true, "a NULL text fails", [&](bool* e) {
      PROMISE(create_custom_TFilter(nullptr, e) == nullptr, "no filter from a NULL text");
    });
    Expect(true, "a NULL filter fails", [&](bool* e) {
      PROMISE(TFilter_Filter(nullptr, 1.0, e) == 0.0, "a NULL filter gives 0.0");
    });
    Expect(true, "a NULL list fails", [&](bool* e) {
      PROMISE(TFilterList_Filter(nullptr, 1.0, e) == 0.0, "a NULL list gives 0.0");
    });
    Expect(true, "a NULL filter fails", [&](bool* e) {
      PROMISE(getID_TFilter(nullptr, e) == 0, "a NULL filter has identifier 0");
    });
    Expect(true, "a NULL filter fails",
           [&](bool* e) { TFilter_Filter_array(nullptr, values, 3, e); });
    Expect(true, "a NULL filter fails", [&](bool* e) { TFilter_Reset(nullptr, e); });
    Expect(true, "a NULL filter fails", [&](bool* e) { TFilter_ClearParams(nullptr, e); });
    Expect(true, "a NULL filter fails", [&](bool* e) { TFilter_SetParams(nullptr, text, e); });
    Expect(true, "a NULL list fails", [&](bool* e) { TFilterList_AddFilter(nullptr, nullptr, e); });
    Expect(true, "a NULL list fails",
           [&](bool* e) { TFilterList_Filter_array(nullptr, values, 3, e); });
    Expect(true, "a NULL list fails", [&](bool* e) { TFilterList_Reset(nullptr, e); });
    Expect(true, "a NULL list fails", [&](bool* e) { TFilter_List_ClearFilters(nullptr, e); });
    Expect(true, "a NULL list fails",
           [&](bool* e) { TFilterList_Delete_TFilter(nullptr, 1000, e); });
    Expect(true, "a NULL count fails", [&](bool* e) { get_preinstalled_filter_count(nullptr, e); });
    Expect(true, "a NULL record array fails",
           [&](bool* e) { get_preinstalled_filter_list(nullptr, e); });
    PROMISE(values[0] == 1.0 && std::isnan(values[1]) && values[2] == -2.0,
            "failed calls change no value");
    Expect(false, "deleting NULL succeeds", [&](bool* e) { delete_TFilter(nullptr, e); });
    Expect(false, "deleting NULL succeeds", [&](bool* e) { delete_TFilterList(nullptr, e); });
    int count = -1;
    Expect(false, "counting the catalogue succeeds",
           [&](bool* e) { get_preinstalled_filter_count(&count, e); });
    PROMISE(count == 151, "the catalogue holds 151 designs");
  }

  // Two filters from one text filter alike, one value at a time or a whole
  // array; a list's copy starts from the creation text with zero state, even
  // after the filter's parameters were replaced; a reset filter starts over.
  void FilterPromises() {
    std::string text = ProgramText();
    std::string other = ProgramText();
    const std::vector<double> values = Values();
    const int n = static_cast<int>(values.size());
    TFilterHandle* a = create_custom_TFilter(text.data(), nullptr);
    TFilterHandle* b = create_custom_TFilter(text.data(), nullptr);
    TFilterListHandle* list = create_TFilterList(nullptr);
    PROMISE(a != nullptr && b != nullptr && list != nullptr, "filters and lists are created");

    std::vector<double> byArray = values;
    TFilter_Filter_array(a, byArray.data(), n, nullptr);
    std::vector<double> oneByOne = values;
    for (double& x : oneByOne) x = TFilter_Filter(b, x, nullptr);
    PROMISE(SameArrays(byArray, oneByOne), "an array filters as its values one by one");

    TFilter_SetParams(a, other.data(), nullptr);
    TFilter_Filter_array(a, std::vector<double>(values).data(), n, nullptr);
    TFilterList_AddFilter(list, a, nullptr);
    std::vector<double> throughList = values;
    TFilterList_Filter_array(list, throughList.data(), n, nullptr);
    PROMISE(SameArrays(throughList, byArray),
            "a list's copy starts from the creation text with zero state");

    TFilter_Reset(b, nullptr);
    std::vector<double> again = values;
    TFilter_Filter_array(b, again.data(), n, nullptr);
    PROMISE(SameArrays(again, byArray), "a reset filter starts over");

    TFilterList_Reset(list, nullptr);
    std::vector<double> listAgain = values;
    for (double& x : listAgain) x = TFilterList_Filter(list, x, nullptr);
    PROMISE(SameArrays(listAgain, byArray), "a reset list starts over, value by value as by array");

    delete_TFilterList(list, nullptr);
    delete_TFilter(a, nullptr);
    delete_TFilter(b, nullptr);
  }

  Program& p_;
  std::array<AnalyserSlot, kAnalysers> analysers_;
  std::array<TFilterHandle*, kFilters> filters_{};
  std::array<TFilterListHandle*, kLists> lists_{};
  long long budgetUsed_ = 0;
  long long beats_ = 0;
};

long long g_beats = 0;

}  // namespace

long long ApiFuzzBeatsSeen() { return g_beats; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Ecg();
  Designs();
  Program program(data, size);
  Session session(program);
  session.Run();
  g_beats += session.beats();
  return 0;
}
