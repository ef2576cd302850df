#!/usr/bin/env bash
# The exactness tests (label exact: the analyser's digests and golden traces,
# the analyser's and the filters' unit tests) of one x86-64 build, run under
# qemu-x86_64 as a Nehalem (no AVX, no fused multiply-add: the two-lane loops,
# and glibc's pow without FMA) and as a Sandy Bridge (AVX, no fused
# multiply-add).
# The library and glibc choose their arithmetic by the processor when they
# run, so these runs take the paths that the native runs on this machine
# skip; each run first checks that the model hides what it lacks.
set -euo pipefail
cd "$CI_ROOT"
source .ci/lib.sh
ensure_packages qemu-user libgtest-dev
cmake --workflow --preset cpu-models
