#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs every test there, the Qt ones included. With clang
# the fuzzers are declared in the same tree (scripts/fuzz.sh builds and runs
# them), so the instrumented objects are compiled once. Only what the suite
# runs is built (the korven_suite target): not the window's own program, the
# screenshot tool, the benchmarks, the package test or the tests left out
# below.
#   scripts/sanitize.sh [--build-only|--configure-only]
set -euo pipefail
cd "$(dirname "$0")/.."

compiler=${KORVEN_SANITIZE_CXX:-}
if [ -z "$compiler" ]; then
  if command -v clang++ >/dev/null; then compiler=clang++; else compiler=g++; fi
fi
ccompiler=${compiler/clang++/clang}
ccompiler=${ccompiler/g++/gcc}
fuzz=OFF
[[ "$compiler" == clang* ]] && fuzz=ON
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

if [ ! -f build-asan/build.ninja ]; then
  # -O1 keeps the stacks readable and the build quicker; NDEBUG stays off so
  # assertions run too.
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_C_COMPILER="$ccompiler" "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DKORVEN_SANITIZE=address,undefined -DKORVEN_BUILD_FUZZ=$fuzz -DKORVEN_BUILD_BENCH=OFF
fi
[ "${1:-}" = "--configure-only" ] && exit 0
cmake --build build-asan -j "$(nproc)" --target korven_suite

[ "${1:-}" = "--build-only" ] && exit 0
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
# The hostile-card and unplug tables run korvenctl hundreds of times against
# timing faults; the main suite runs them, here they would only triple CI's time.
# The package test (label package) checks packaging, not memory: the main
# suite runs it.
ctest --test-dir build-asan --output-on-failure -j 2 --timeout 900 -E '^(hostile_card_tests|unplug_sweep_tests)[.]' \
  -LE '^package$'
