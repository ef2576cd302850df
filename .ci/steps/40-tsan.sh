#!/usr/bin/env bash
# The catalogue's concurrency test under ThreadSanitizer: eight threads use
# the catalogue for the first time at once, racing to build its index.
set -euo pipefail
cd "$CI_ROOT"
source .ci/lib.sh
ensure_packages cmake g++ make libgtest-dev libgmock-dev

build=build/tsan
# A fresh tree: changing the compiler of an existing one would drop the flags.
rm -rf "$build"
cmake -S . -B "$build" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_C_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
  -DTAVRIN_BUILD_BENCH=OFF -DTAVRIN_BUILD_EXAMPLES=OFF
cmake --build "$build" --target preinstalled_concurrency_test -j8

# Several rounds: each is a fresh process, so the index is built anew.
export TSAN_OPTIONS="suppressions=$CI_ROOT/.ci/tsan.supp halt_on_error=1 second_deadlock_stack=1"
for round in 1 2 3 4 5; do
  "$build/tests/filters/preinstalled_concurrency_test"
done
