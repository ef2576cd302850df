#!/usr/bin/env bash
# The Objective-C analyser class, built with GCC against GNUstep Base and the
# Linux library, and its test; the class compiled by clang as the iOS framework
# builds it, with its metadata checked; then the class's test again under the
# address and undefined-behaviour sanitizers, whose leak check sees every
# analyser freed.
set -euo pipefail
cd "$CI_ROOT"
source .ci/lib.sh
ensure_packages gcc gobjc libgnustep-base-dev gnustep-base-runtime clang llvm
cmake --workflow --preset objc
cmake --workflow --preset objc-asan
