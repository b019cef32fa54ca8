#!/usr/bin/env bash
# Checks the C++ lines a change touches against .clang-format and
# .clang-tidy (bugprone-*, performance-*). The change is everything since
# the merge base with BASE (default: main, else the previous commit), plus
# what is not committed yet. Needs build/compile_commands.json.
#   scripts/lint.sh [BASE]
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-${KORVEN_LINT_BASE:-}}
if [ -z "$base" ]; then
  if git rev-parse -q --verify main >/dev/null && [ "$(git rev-parse main)" != "$(git rev-parse HEAD)" ]; then
    base=$(git merge-base HEAD main)
  else
    base=HEAD~1
  fi
fi
# A file that only moved (and had its include lines follow) is not new code:
# renames are left out, added and modified files are checked.
mapfile -t files < <(git diff --name-only -M --diff-filter=ACM "$base" -- '*.cpp' '*.h')
if ((${#files[@]} == 0)); then
  echo "lint: no C++ change since $base"
  exit 0
fi
status=0

echo "lint: clang-format on the changed lines of ${#files[@]} files since $base"
format_diff=$(git clang-format --quiet --diff "$base" -- "${files[@]}" || true)
if [ -n "$format_diff" ] && [ "$format_diff" != "no modified files to format" ]; then
  echo "$format_diff"
  echo "lint: run 'git clang-format $base' to format these lines" >&2
  status=1
fi

echo "lint: clang-tidy on the changed lines"
[ -f build/compile_commands.json ] || { echo "lint: configure build/ first" >&2; exit 1; }
# The build's precompiled headers are GCC's, which clang cannot read: the
# lint sees each unit with its own includes only, and without GCC's own
# warning options.
mkdir -p build/lint
sed -E 's# -include [^ ]*/cmake_pch\.hxx##g; s# -Winvalid-pch##g; s# -Wno-(array-bounds|stringop-overflow)##g' \
  build/compile_commands.json > build/lint/compile_commands.json
if ! git diff -U0 "$base" -- "${files[@]}" | clang-tidy-diff -p1 -path build/lint -quiet -j "$(nproc)" 2>&1 \
     | tee build/lint-tidy.log | grep -E "(warning|error):" ; then
  :
fi
if grep -qE "(warning|error):" build/lint-tidy.log; then
  echo "lint: clang-tidy found the problems above" >&2
  status=1
fi
exit $status
