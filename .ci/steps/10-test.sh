#!/usr/bin/env bash
# The README's commands: every test, then the example host.
set -euo pipefail
cd "$CI_ROOT"
source .ci/lib.sh
# clang: the tests compile the iOS form of the filter sections with it.
ensure_packages clang-14
cmake --workflow --preset test
cmake --workflow --preset example
