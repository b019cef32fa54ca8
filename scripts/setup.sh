#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds into build/ (with korvenctl's bash completion and
# manual page under build/share). Safe to run again: it does only what
# changed. One line per step; a step's own output is shown only when it fails.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++ pkg-config
          qt6-base-dev qt6-base-dev-tools libgl-dev libudev-dev
          libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libsystemd-dev libicu-dev
          fonts-wqy-microhei groff-base dbus-daemon qt6-translations-l10n
          clang libclang-rt-14-dev clang-format clang-tidy)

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
quietly "building build/ ($(nproc) jobs)" cmake --build build -j "$(nproc)"
