// Cost per sample of the filter functions with the analyser's 250 Hz band-pass
// and band-stop texts, beside a plain inline loop computing the same
// recurrences (the floor the library is measured against).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "math/built_in_texts.h"
#include "tavrin_utils.h"

namespace {

// The filters copy their text and never write to it.
char* const kBandPass250 = const_cast<char*>(QVMath::Tavrin::builtInTextsFor(250)->bandPass);
// The filters copy their text and never write to it, so casting away const here is harmless.
char* const kBandStop250 = const_cast<char*>(QVMath::Tavrin::builtInTextsFor(250)->bandStop);

constexpr int kBlock = 4096;

// At 250 Hz, 0.07 rad per sample is about 2.8 Hz, and 1.2566 rad per sample is a period of about 5
// samples, about 50 Hz.
std::vector<double> Signal() {
  std::vector<double> x(kBlock);
  for (int i = 0; i < kBlock; ++i) x[i] = 1000.0 * std::sin(0.07 * i) + 50.0 * std::sin(1.2566 * i);
  return x;
}

// b1 and b2 weight the delayed states in the output and a1 and a2 weight them in the feedback; the
// states start at zero.
struct Biquad {
  double b1, b2, a1, a2, w1 = 0, w2 = 0;
};

// The same arithmetic as the library's second-order section, inlined.
inline double Step(Biquad& s, double x) {
  const double f = s.a1 * s.w1 + s.a2 * s.w2;
  const double g = s.b1 * s.w1 + s.b2 * s.w2;
  s.w2 = s.w1;
  s.w1 = x - f;
  return s.w1 + g;
}

// The gain scales the input once before the chain of sections. The state carries across benchmark
// iterations, so the filters keep running and never restart.
struct PlainChain {
  double kBp = 1.33592000278565e-02, kBs = .7772465214002013;
  Biquad bp[2] = {{0, -1, -1.879593595875511, .8987098877918256},
                  {0, -1, -1.681353856955224, .7798921439604281}};
  Biquad bs[3] = {{-.6229461048516326, 1, -.553076317436604, .7756795110496131},
                  {-.6229461048516326, 1, -.7761052863407526, .8864613561414462},
                  {-.6229461048516326, 1, -.3834867214376695, .87856456049114}};
  double BandPass(double x) {
    double v = kBp * x;
    for (Biquad& s : bp) v = Step(s, v);
    return v;
  }
  double BandStop(double x) {
    double v = kBs * x;
    for (Biquad& s : bs) v = Step(s, v);
    return v;
  }
};

// Each iteration copies the same input back into buf, so every pass filters the original signal
// rather than the last output. The plain loops do the same copy, so it costs both sides equally.
void BM_Library_BandPass_FilterArray(benchmark::State& state) {
  bool error = false;
  TFilterHandle* f = create_custom_TFilter(kBandPass250, &error);
  const std::vector<double> input = Signal();
  std::vector<double> buf(kBlock);
  for (auto _ : state) {
    buf = input;
    TFilter_Filter_array(f, buf.data(), kBlock, &error);
    benchmark::DoNotOptimize(buf.data());
  }
  // The rate is reported per sample, so the library and plain runs compare directly.
  state.SetItemsProcessed(state.iterations() * kBlock);
  delete_TFilter(f, &error);
}

void BM_Plain_BandPass(benchmark::State& state) {
  PlainChain chain;
  const std::vector<double> input = Signal();
  std::vector<double> buf(kBlock);
  for (auto _ : state) {
    buf = input;
    for (double& v : buf) v = chain.BandPass(v);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

// The band-pass is added before the band-stop, the same order BM_Plain_Chain applies them in.
void BM_Library_Chain_ListFilterArray(benchmark::State& state) {
  bool error = false;
  TFilterHandle* bp = create_custom_TFilter(kBandPass250, &error);
  TFilterHandle* bs = create_custom_TFilter(kBandStop250, &error);
  TFilterListHandle* list = create_TFilterList(&error);
  TFilterList_AddFilter(list, bp, &error);
  TFilterList_AddFilter(list, bs, &error);
  const std::vector<double> input = Signal();
  std::vector<double> buf(kBlock);
  for (auto _ : state) {
    buf = input;
    TFilterList_Filter_array(list, buf.data(), kBlock, &error);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  // The list is deleted first, then the two filters that were added to it.
  delete_TFilterList(list, &error);
  delete_TFilter(bs, &error);
  delete_TFilter(bp, &error);
}

void BM_Plain_Chain(benchmark::State& state) {
  PlainChain chain;
  const std::vector<double> input = Signal();
  std::vector<double> buf(kBlock);
  for (auto _ : state) {
    buf = input;
    for (double& v : buf) v = chain.BandStop(chain.BandPass(v));
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

}  // namespace

// Each library benchmark is registered next to its plain counterpart, so the output lists them in
// pairs.
BENCHMARK(BM_Library_BandPass_FilterArray);
BENCHMARK(BM_Plain_BandPass);
BENCHMARK(BM_Library_Chain_ListFilterArray);
BENCHMARK(BM_Plain_Chain);

BENCHMARK_MAIN();
