#!/usr/bin/env bash
# The README's commands: every test, then the example host.
set -euo pipefail
cd "$CI_ROOT"
source .ci/lib.sh
cmake --workflow --preset test
cmake --workflow --preset example
