#!/usr/bin/env bash
# Fuzzes the coefficient-text parser for a minute and the whole C interface
# (programs of calls, api_fuzz) for 90 s: any crash, leak, undefined
# behaviour, broken promise of the header or hang (an input running over
# 10 s) fails the stage.
set -euo pipefail
cd "$CI_ROOT"
source .ci/lib.sh
ensure_packages clang-14 libclang-rt-14-dev
cmake --preset fuzz
cmake --build --preset fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fuzz() {
  local target=$1 seeds=$2 seconds=$3 max_len=$4
  mkdir -p "$work/$target"
  ./build/fuzz/tests/fuzz/"$target" "$work/$target" "$seeds" \
    -max_total_time="$seconds" -timeout=10 -max_len="$max_len" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/$target-" 2>&1 | tail -n 25
}
fuzz parser_fuzz tests/fuzz/corpus 60 65536
fuzz api_fuzz tests/fuzz/api_corpus 90 4096
