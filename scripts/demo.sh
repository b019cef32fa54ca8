#!/usr/bin/env bash
# Set-up as scripts/setup.sh, then KORVEN's main job on its embedded default.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
./build/bin/korvenctl --version
