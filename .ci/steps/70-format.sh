#!/usr/bin/env bash
# The layout of the library, the catalogue generator, the example host, the
# tests and the benchmarks: clang-format 14 with the project's .clang-format
# must leave every file as it is (cmake --build --preset format --target
# format rewrites them).
set -euo pipefail
cd "$CI_ROOT"
source .ci/lib.sh
ensure_packages clang-format-14
cmake --workflow --preset format
