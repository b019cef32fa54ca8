#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds into build/ (with korvenctl's bash completion and
# manual page under build/share). Safe to run again: it does only what
# changed. One line per step; a step's own output is shown only when it fails.
#   scripts/setup.sh          everything: the tests, the sanitizer and lint tools
#   scripts/setup.sh --demo   only what the demo runs: the program, korvenctl,
#                             korven-cardsim and their libraries
#   scripts/setup.sh --package  the same and the tools scripts/package.sh runs
set -euo pipefail
cd "$(dirname "$0")/.."

# What configuring and building the demo's programs needs (CMake finds
# GoogleTest at configure time, so it is here too).
PACKAGES=(cmake ninja-build g++ pkg-config
          qt6-base-dev qt6-base-dev-tools libgl-dev libudev-dev
          libgtest-dev libgmock-dev nlohmann-json3-dev libsystemd-dev libicu-dev libsqlite3-dev
          fonts-wqy-microhei qt6-translations-l10n)
PACKAGE_TOOLS=(dpkg-dev lintian desktop-file-utils appstream systemd)
TARGETS=()
if [ "${1:-}" = "--demo" ] || [ "${1:-}" = "--package" ]; then
  # korven depends on its language libraries, so they come with it.
  TARGETS=(korven korvenctl korven-cardsim)
  if [ "$1" = "--package" ]; then
    PACKAGES+=("${PACKAGE_TOOLS[@]}")
    TARGETS+=(korvenctl_docs)
  fi
else
  # The tests, the benchmarks, the sanitizer tree, the fuzzers, the lint and
  # the Debian packages with their checks (scripts/package.sh).
  PACKAGES+=(libbenchmark-dev groff-base dbus-daemon
             clang libclang-rt-14-dev clang-format clang-tidy "${PACKAGE_TOOLS[@]}")
fi

# quietly DESCRIPTION COMMAND...: says what it does, keeps the output in a log
# and shows it only when the command fails.
quietly() {
  local what=$1 log status=0
  shift
  echo "setup: $what"
  log=$(mktemp)
  "$@" >"$log" 2>&1 || status=$?
  if ((status != 0)); then
    cat "$log" >&2
    echo "setup: failed ($status): $what" >&2
    rm -f "$log"
    exit "$status"
  fi
  rm -f "$log"
}

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  quietly "updating the package lists" "${sudo[@]}" apt-get update
  quietly "installing ${missing[*]}" "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
fi

# KORVEN_CMAKE_ARGS (e.g. CI's -DKORVEN_WERROR=ON) is applied to a build
# folder that exists already too.
if [ ! -f build/build.ninja ] || [ -n "${KORVEN_CMAKE_ARGS:-}" ]; then
  # shellcheck disable=SC2086
  quietly "configuring build/" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KORVEN_CMAKE_ARGS:-}
fi
if ((${#TARGETS[@]})); then
  quietly "building ${TARGETS[*]} in build/ ($(nproc) jobs)" cmake --build build -j "$(nproc)" --target "${TARGETS[@]}"
else
  quietly "building build/ ($(nproc) jobs)" cmake --build build -j "$(nproc)"
fi
