#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds into build/. Safe to run again: it does only what
# changed.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++ pkg-config
          qt6-base-dev qt6-base-dev-tools libgl-dev libudev-dev
          libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libsystemd-dev
          fonts-wqy-microhei
          clang libclang-rt-14-dev clang-format clang-tidy)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# KORVEN_CMAKE_ARGS (e.g. CI's -DKORVEN_WERROR=ON) is applied to a build
# folder that exists already too.
if [ ! -f build/build.ninja ] || [ -n "${KORVEN_CMAKE_ARGS:-}" ]; then
  # shellcheck disable=SC2086
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KORVEN_CMAKE_ARGS:-}
fi
cmake --build build -j "$(nproc)"
