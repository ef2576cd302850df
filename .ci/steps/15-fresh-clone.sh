#!/usr/bin/env bash
# The README's two commands, as a new user meets them: the committed project
# cloned into an empty temporary folder with nothing beside it, then the
# example host and every test, with all that the dev preset builds. This is
# CI's only native run of the whole suite without sanitizers; a file that
# exists only on a developer's machine cannot make it pass.
set -euo pipefail
cd "$CI_ROOT"
source .ci/lib.sh
# clang: the tests compile the iOS form of the filter sections with it.
ensure_packages git clang-14

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-clone.XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone --quiet --no-local "$CI_ROOT" "$work/tavrin_utils"
cd "$work/tavrin_utils"
git log -1 --format='testing commit %h %s'
cmake --workflow --preset example
cmake --workflow --preset test
