#!/usr/bin/env bash
# Renders the main window, the information window (tree, list, content
# bar, a context menu), its two entry editors, the duplicate finder, the
# message folders, the compose dialog, the USSD dialog and the box of a
# phonebook load cut short by the card pulled out offscreen to PNG files in
# build/screenshots/, in Chinese, English and Russian, against the
# simulated card's demo state.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build --target korven_screenshots korven-cardsim Lexaqua Lexterra -j2
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" KORVEN_TEST_BIN="$PWD/build/bin" \
  build/bin/korven_screenshots scripts/demo-state.json build/screenshots
