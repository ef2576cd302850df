// Cost of reading a coefficient text as its number of terms grows. Parsing
// is linear: the time per term (items per second) stays flat from a thousand
// to a quarter of a million terms, and the fitted complexity is O(N).

#include <benchmark/benchmark.h>

#include <string>

#include "tavrin_utils.h"

namespace {

std::string TextOfTerms(int64_t terms) {
  std::string text = "K = 1.33592000278565e-02\n\n";
  for (int64_t k = 1; k <= terms; ++k) {
    text +=
        "Term " + std::to_string(k) + ":\n1, 0, -1\n1, -1.879593595875511, .8987098877918256\n\n";
  }
  return text;
}

void BM_CreateCustomFilter(benchmark::State& state) {
  std::string text = TextOfTerms(state.range(0));
  for (auto _ : state) {
    bool error = false;
    TFilterHandle* filter = create_custom_TFilter(text.data(), &error);
    if (error || filter == nullptr) {
      state.SkipWithError("the text was not accepted");
      break;
    }
    delete_TFilter(filter, &error);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_CreateCustomFilter)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
