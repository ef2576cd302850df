#!/usr/bin/env bash
# The benchmarks must build and the analyser's and the parser's must run.
# Their figures are printed, not judged: CI machines are shared. The day-long
# memory run is left out here.
set -euo pipefail
cd "$CI_ROOT"
source .ci/lib.sh
ensure_packages libbenchmark-dev
cmake --preset bench
cmake --build --preset bench
build/bench/bench/analyser_bench --benchmark_filter='RealTime|TrainingStep'
# Parsing stays linear in the number of terms (fitted complexity printed).
build/bench/bench/parser_bench
