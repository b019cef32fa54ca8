#!/usr/bin/env bash
# Set-up as scripts/setup.sh --demo (the packages and programs the demo
# needs, nothing for the tests), then KORVEN against the simulated card: starts
# korven-cardsim with a demo state (contacts, messages, memos, signal and
# operator) and opens the program, which finds the card with no setting.
# Without a display it says so and shows the card through korvenctl instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --demo
bin=build/bin

work=$(mktemp -d)
cp scripts/demo-state.json "$work/state.json"
"$bin/korven-cardsim" --state "$work/state.json" > "$work/card.out" &
card=$!
cleanup() { kill "$card" 2>/dev/null || true; wait "$card" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 50); do [ -s "$work/card.out" ] && break; sleep 0.1; done
echo "demo: simulated card on $(head -n1 "$work/card.out")"

control=$(sed -n 2p "$work/card.out")
# The card reports its radio state once the program is connected, as a real
# card does after registration.
report_radio() {
  sleep 3
  "$bin/korven-cardsim" ctl "$control" urc '^SYSINFO:2,3,0,15,1' > /dev/null
  "$bin/korven-cardsim" ctl "$control" urc '+COPS: 0,2,"46000",2' > /dev/null
  "$bin/korven-cardsim" ctl "$control" urc '+CSQ: 160,99' > /dev/null
}

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  report_radio &
  "$bin/korven" || true
else
  echo "demo: no display here, so the window cannot open; showing the card through korvenctl:"
  "$bin/korvenctl" status
  "$bin/korvenctl" phonebook list
  "$bin/korvenctl" sms list
  echo "demo: on a desktop, run $bin/korven while a card (or korven-cardsim) is plugged."
fi
