#!/usr/bin/env bash
# The analyser benchmarks must build and run. Their figures are printed, not
# judged: CI machines are shared. The day-long memory run is left out here.
set -euo pipefail
cd "$CI_ROOT"
cmake --preset dev
cmake --build --preset dev --target analyser_bench
build/dev/bench/analyser_bench --benchmark_filter='RealTime|TrainingStep'
# Parsing stays linear in the number of terms (fitted complexity printed).
cmake --build --preset dev --target parser_bench
build/dev/bench/parser_bench
