#!/usr/bin/env bash
# Builds optimised (Release, in build-bench/) and prints one table of ratios,
# each measured side by side in one run, in turns, ROUNDS times (at least 5):
#   - korvenctl phonebook list (500 card + 250 SIM entries), sms list (255
#     mixed messages) and backup save, run as a user runs them, against the
#     wire time of the bytes the simulated card really sent (it counts them;
#     115200 baud, 10 bits a byte);
#   - .msf write and read against a plain copy of the same bytes;
#   - store inserts (100,000 and 1,000,000 entries) against copying the
#     same records unsorted;
#   - start-up to first paint, process launch included, against a bare Qt window,
#     offscreen and on a private Xvfb with openbox when both are installed;
#   - peak memory of korvenctl (at start, and listing messages) against gammu
#     listing the same card's messages (Debian's gammu, when installed);
#   - unsolicited results through the program's main window, offscreen and
#     connected to the simulated card, against the dispatcher alone;
#   - the PDU decoder against a peer decoder (libgammu-dev) when installed;
#   - then the information window's longest gap between two frames while the
#     phonebook loads at 115200 and 9600 baud and while 10,000 results arrive.
#   scripts/bench.sh [ROUNDS]
# KORVEN_BENCH_TREE=build runs it on another configured tree instead (the
# table then says which build type it measured): a check of the script, not
# the figures to quote.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
((rounds < 5)) && rounds=5
baud=115200
tree=${KORVEN_BENCH_TREE:-build-bench}

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f "$tree/build.ninja" ]; then
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEN_BUILD_BENCH=ON "${launcher[@]}" >/dev/null
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$tree/CMakeCache.txt")
targets=(korvenctl korven-cardsim bench_state store_msf_bench store_phonebook_bench archive_bench)
grep -q "^build bin/startup_bench:" "$tree/build.ninja" 2>/dev/null && targets+=(startup_bench)
grep -q "^build bin/dispatch_bench:" "$tree/build.ninja" 2>/dev/null && targets+=(dispatch_bench)
grep -q "^build bin/frame_gap_bench:" "$tree/build.ninja" 2>/dev/null && targets+=(frame_gap_bench)
grep -q "^build bin/pdu_peer_bench:" "$tree/build.ninja" 2>/dev/null && targets+=(pdu_peer_bench)
cmake --build "$tree" -j "$(nproc)" --target "${targets[@]}" >/dev/null
bin=$PWD/$tree/bin

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
work=$(mktemp -d)
card_pid= xvfb_pid= wm_pid=
cleanup() {
  [ -n "$card_pid" ] && kill "$card_pid" 2>/dev/null && wait "$card_pid" 2>/dev/null
  for pid in $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen KORVEN_TEST_BIN=$bin
rows=$work/rows
: > "$rows"

# -- user-level commands against the card, in turns
"$bin/bench_state" all "$baud" > "$work/state.json"
"$bin/korven-cardsim" --state "$work/state.json" > "$work/card.out" 2> "$work/card.err" &
card_pid=$!
for _ in $(seq 50); do [ "$(wc -l < "$work/card.out")" -ge 2 ] && break; sleep 0.1; done
socket=$(sed -n 2p "$work/card.out")
ctl() { "$bin/korven-cardsim" ctl "$socket" "$@"; }
now() { date +%s.%N; }

declare -A elapsed wire
commands=("phonebook list" "sms list" "backup save")
for ((round = 1; round <= rounds; ++round)); do
  for c in "${commands[@]}"; do
    args=($c)
    [ "$c" = "backup save" ] && args+=("$work/backup.msf")
    ctl bytes reset >/dev/null
    start=$(now)
    "$bin/korvenctl" "${args[@]}" > "$work/out" 2>&1 || { echo "bench: korvenctl $c failed:"; cat "$work/out"; exit 1; }
    end=$(now)
    sent=$(ctl bytes | awk '{print $2}')
    elapsed[$c]+="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }') "
    wire[$c]+="$(awk -v s="$sent" -v baud="$baud" 'BEGIN { printf "%.6f", s * 10 / baud }') "
  done
done
for c in "${commands[@]}"; do
  awk -v name="korvenctl $c" -v a="${elapsed[$c]}" -v b="${wire[$c]}" 'BEGIN {
    n = split(a, A, " "); split(b, B, " ")
    for (i = 1; i <= n; ++i) R[i] = A[i] / B[i]
    printf "ROW\t%s\tcommand\twire time\t%s\t%s\t%s\t%s\t%s\t%s\t%d\n", name, mn(A, n), md(A, n), mn(B, n), md(B, n), mn(R, n), md(R, n), n
  }
  function mn(v, n,   i, m) { m = v[1]; for (i = 2; i <= n; ++i) if (v[i] < m) m = v[i]; return m }
  function md(v, n,   i, j, t, s) {
    for (i = 1; i <= n; ++i) s[i] = v[i]
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && s[j - 1] > s[j]; --j) { t = s[j]; s[j] = s[j - 1]; s[j - 1] = t }
    return n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
  }' >> "$rows"
done

# -- peak memory (whole process, kB), in turns: korvenctl before it does
# anything, korvenctl sms list, the same list with ICU and libsystemd loaded
# at start as they were before they became lazy, and gammu reading every
# message of the same card (Debian's gammu, when installed).
memory=$work/memory
: > "$memory"
if [ -x /usr/bin/time ]; then
  device=$(sed -n 1p "$work/card.out")
  printf '[gammu]\ndevice = %s\nconnection = at115200\n' "$device" > "$work/gammurc"
  eager=$(ldconfig -p | awk '$1 ~ /^(libicuuc|libicui18n)\.so\.[0-9]+$|^libsystemd\.so\.0$/ { print $1 }' | sort -u | tr '\n' ' ')
  peak() { /usr/bin/time -f '%M' -o "$work/peak" "$@" > /dev/null 2>&1 || true; cat "$work/peak" | tail -1; }
  for ((round = 1; round <= rounds; ++round)); do
    echo "korvenctl --version $(peak "$bin/korvenctl" --version)" >> "$memory"
    echo "korvenctl sms list $(peak "$bin/korvenctl" sms list)" >> "$memory"
    echo "korvenctl sms list, eager $(peak env LD_PRELOAD="$eager" "$bin/korvenctl" sms list)" >> "$memory"
    if command -v gammu > /dev/null; then
      echo "gammu getallsms $(peak gammu -c "$work/gammurc" getallsms)" >> "$memory"
    fi
  done
fi
kill "$card_pid"; wait "$card_pid" 2>/dev/null || true; card_pid=

# -- in-process benches print their own rows
"$bin/store_msf_bench" 20000 20000 2000 "$rounds" | grep '^ROW' >> "$rows"
# Messages only, 38 MB: the file's largest section read record by record.
"$bin/store_msf_bench" 41000 0 0 "$rounds" " (messages, 38 MB)" | grep '^ROW' >> "$rows"
"$bin/store_phonebook_bench" 100000 "$rounds" | grep '^ROW' >> "$rows"
"$bin/store_phonebook_bench" 1000000 "$rounds" | grep "^ROW" >> "$rows"
"$bin/archive_bench" 100000 "$rounds" | grep '^ROW' >> "$rows"
if [ -x "$bin/startup_bench" ]; then
  "$bin/startup_bench" "$rounds" | grep '^ROW' >> "$rows"
  # And on a real display: a private Xvfb with a window manager, where the
  # window is mapped, exposed and painted as on a desktop (goal <= 1.3x).
  if command -v Xvfb > /dev/null && command -v openbox > /dev/null; then
    display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    DISPLAY=$display openbox > /dev/null 2>&1 &
    wm_pid=$!
    sleep 1
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$bin/startup_bench" "$rounds" | grep '^ROW' |
      sed 's/\tstart-up, /\tstart-up on X11, /' >> "$rows" || true
    kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true
    wait "$wm_pid" "$xvfb_pid" 2>/dev/null || true
    wm_pid= xvfb_pid=
  else
    printf 'ROW\tstart-up on X11\tskipped: Xvfb or openbox is not installed\t\t\t\t\t\t\t\t0\n' >> "$rows"
  fi
fi
if [ -x "$bin/dispatch_bench" ]; then
  "$bin/dispatch_bench" "$rounds" | grep '^ROW' >> "$rows"
fi
if [ -x "$bin/pdu_peer_bench" ]; then
  "$bin/pdu_peer_bench" 10000 "$rounds" | grep '^ROW' >> "$rows"
else
  printf 'ROW\tPDU decode vs gammu\tskipped: libgammu-dev is not installed\t\t\t\t\t\t\t\t0\n' >> "$rows"
fi

# The machine may be shared: the load beside the figures says how far to trust them.
echo
echo "$build_type build in $tree; load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-25s %-22s %-18s %10s %10s %10s %10s %9s %9s %6s\n' "measure" "A" "B" "A min" "A median" "B min" "B median" "min A/B" "med A/B" "rounds"
awk -F'\t' '{
  if ($11 == 0) { printf "%-25s %s\n", $2, $3; next }
  printf "%-25s %-22s %-18s %8.1fms %8.1fms %8.1fms %8.1fms %9.3f %9.3f %6d\n", $2, $3, $4, $5 * 1000, $6 * 1000, $7 * 1000, $8 * 1000, $9, $10, $11
}' "$rows"

# Peak memory: its own table (kB), and korvenctl's list against gammu's.
if [ -s "$memory" ]; then
  echo
  printf '%-32s %10s %10s %6s\n' "peak memory (whole process)" "min kB" "median kB" "runs"
  awk '{ k = $NF; $NF = ""; sub(/ $/, ""); v[$0] = v[$0] " " k; if (!($0 in seen)) { seen[$0] = 1; order[++n] = $0 } }
  END {
    for (i = 1; i <= n; ++i) { c = split(v[order[i]], a, " "); sortv(a, c); med[order[i]] = c % 2 ? a[(c + 1) / 2] : (a[c / 2] + a[c / 2 + 1]) / 2
      printf "%-32s %10d %10d %6d\n", order[i], a[1], med[order[i]], c }
    if ("gammu getallsms" in med)
      printf "korvenctl sms list / gammu getallsms (median): %.2f (goal <= 0.5)\n", med["korvenctl sms list"] / med["gammu getallsms"]
    else print "gammu: not installed (apt-get install gammu); absolute figures only"
  }
  function sortv(a, c,   i, j, t) { for (i = 2; i <= c; ++i) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t } }' "$memory"
fi

# The information window's longest gap between two frames while the card
# works: its own table (milliseconds, not ratios).
if [ -x "$bin/frame_gap_bench" ]; then
  echo
  "$bin/frame_gap_bench" "$rounds"
fi
