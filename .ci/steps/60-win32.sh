#!/usr/bin/env bash
# tavrin_utils-x86.dll: cross-built with MinGW-w64 and its whole test suite
# run under Wine (32-bit, headless, in a fresh prefix). Its cross_build_*
# tests compare the analyser's results with the native build's.
set -euo pipefail
cd "$CI_ROOT"
source .ci/lib.sh

# wine32 is an i386 package: the architecture has to be known before the
# package lists are read, so a list read without it is read again.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  unset TAVRIN_APT_UPDATED
fi
ensure_packages g++-mingw-w64-i686 wine wine32:i386
build_native_reference

WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/tavrin-wine.XXXXXX")"
export WINEPREFIX WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap stop_wine EXIT

# Wine's server and its background programs keep every inherited descriptor
# open; started from ctest they would hold its output pipe and hang it. They
# are started here, detached, once, and the tests find them running.
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot </dev/null >/dev/null 2>&1

cmake --workflow --preset win32
