#!/usr/bin/env bash
# The library cross-built for Linux on 64-bit Arm, whose analyser loops take
# their NEON form (the one every Apple build runs), and its whole test suite
# run under qemu-aarch64. Its cross_build_* tests compare the analyser's
# results on every recording, bit for bit, with the native build's. Not
# here: the catalogue generator's tests (a host tool; cross builds use the
# committed texts), the multiarch install check (a native package build) and
# the Objective-C class (its GNUstep stage).
set -euo pipefail
cd "$CI_ROOT"
source .ci/lib.sh
# libgtest-dev: GoogleTest is compiled for the target from its sources in
# /usr/src/googletest. clang: the iOS form of the filter sections is checked
# here too, as in the native suite. locales: the comma-locale test makes its
# locale with localedef.
ensure_packages g++-aarch64-linux-gnu qemu-user libgtest-dev clang-14 locales
build_native_reference
cmake --workflow --preset aarch64
