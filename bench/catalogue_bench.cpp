// Set-up costs of the catalogue: creating a filter by parameters (name, index
// look-up, parse) and listing the whole catalogue (three regular expressions
// per entry).
#include <benchmark/benchmark.h>

#include <vector>

#include "tavrin_utils.h"

namespace {

void BM_CreateFilterByParam(benchmark::State& state) {
  _FilterParam param{};
  param.kind = BandStop;
  param.samplingRate = 250;
  param.frequency = 50.0;
  bool error = false;
  for (auto _ : state) {
    TFilterHandle* filter = create_TFilter_by_param(param, &error);
    benchmark::DoNotOptimize(filter);
    delete_TFilter(filter, &error);
  }
}
BENCHMARK(BM_CreateFilterByParam);

void BM_ListCatalogue(benchmark::State& state) {
  bool error = false;
  int count = 0;
  get_preinstalled_filter_count(&count, &error);
  std::vector<_FilterParam> records(static_cast<size_t>(count));
  for (auto _ : state) {
    get_preinstalled_filter_list(records.data(), &error);
    benchmark::DoNotOptimize(records.data());
  }
}
BENCHMARK(BM_ListCatalogue);

}  // namespace

BENCHMARK_MAIN();
