#!/usr/bin/env bash
# Runs every fuzzer for SECONDS each (default 60) over its seeds in
# fuzz/corpus/<name>/. The fuzzers live in the sanitizer build (build-asan/,
# clang); scripts/sanitize.sh configures it (or this script, when it is
# missing) and this script builds the fuzzers it runs. New inputs go to
# build-asan/fuzz-corpus/<name>/, crashes to build-asan/fuzz-artifacts/;
# the seeds in the tree are never written.
#   scripts/fuzz.sh [SECONDS] [NAME...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

if [ ! -f build-asan/build.ninja ] || ! grep -q "KORVEN_BUILD_FUZZ:BOOL=ON" build-asan/CMakeCache.txt; then
  KORVEN_SANITIZE_CXX=clang++ bash scripts/sanitize.sh --configure-only
fi
names=("$@")
if ((${#names[@]} == 0)); then
  for f in fuzz/*_fuzzer.cpp; do names+=("$(basename "$f" .cpp)"); done
fi
cmake --build build-asan -j "$(nproc)" --target "${names[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p build-asan/fuzz-artifacts
failed=()
for name in "${names[@]}"; do
  work=build-asan/fuzz-corpus/$name
  mkdir -p "$work"
  seeds=fuzz/corpus/$name
  [ -d "$seeds" ] || seeds=
  echo "== $name ($seconds s)"
  # KORVEN_FUZZ_RUNS=N: N inputs from a fixed seed instead of a time, so a
  # run (CI's smoke) is the same every time.
  budget=(-max_total_time="$seconds")
  [ -n "${KORVEN_FUZZ_RUNS:-}" ] && budget=(-runs="$KORVEN_FUZZ_RUNS" -seed=1)
  if ! build-asan/fuzz/"$name" "${budget[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix=build-asan/fuzz-artifacts/"$name"- "$work" ${seeds:+"$seeds"} \
       > build-asan/fuzz-artifacts/"$name".log 2>&1; then
    failed+=("$name")
    tail -n 40 build-asan/fuzz-artifacts/"$name".log
  else
    grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" build-asan/fuzz-artifacts/"$name".log | tail -n 2 || true
  fi
done
if ((${#failed[@]})); then
  echo "fuzz: failed: ${failed[*]} (inputs in build-asan/fuzz-artifacts/)" >&2
  exit 1
fi
if [ -n "${KORVEN_FUZZ_RUNS:-}" ]; then
  echo "fuzz: ${#names[@]} fuzzers ran $KORVEN_FUZZ_RUNS inputs each without a finding"
else
  echo "fuzz: ${#names[@]} fuzzers ran $seconds s each without a finding"
fi
