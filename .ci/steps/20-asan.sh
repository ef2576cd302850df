#!/usr/bin/env bash
# The whole test suite again under the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$CI_ROOT"
source .ci/lib.sh
cmake --workflow --preset asan
