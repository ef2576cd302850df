#!/usr/bin/env bash
# Fuzzes the coefficient-text parser for a minute: any crash, leak, undefined
# behaviour or hang (an input running over 10 s) fails the stage.
set -euo pipefail
cd "$CI_ROOT"
source .ci/lib.sh
ensure_packages clang-14 libclang-rt-14-dev
cmake --preset fuzz
cmake --build --preset fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
./build/fuzz/tests/fuzz/parser_fuzz "$work" tests/fuzz/corpus \
  -max_total_time=60 -timeout=10 -max_len=65536 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/" 2>&1 | tail -n 25
