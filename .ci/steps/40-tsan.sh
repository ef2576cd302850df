#!/usr/bin/env bash
# The catalogue's concurrency test under ThreadSanitizer: eight threads use
# the catalogue for the first time at once, racing to build its index. The
# test preset runs it five times, each a fresh process that builds the index
# anew.
set -euo pipefail
cd "$CI_ROOT"
source .ci/lib.sh
cmake --workflow --preset tsan
