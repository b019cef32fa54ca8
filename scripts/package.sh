#!/usr/bin/env bash
# Builds the Debian packages (cpack -G DEB) from build/ into build/packages/
# and checks them: desktop-file-validate on the desktop entry,
# appstreamcli validate on the AppStream metainfo, systemd-analyze verify on
# the user service and lintian on each package. Fails on any error; prints
# lintian's warnings, which are known and listed in docs/packaging.md.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# The tools and what the packages hold, built (only what changed).
bash scripts/setup.sh --package
out=build/packages
rm -rf "$out"
(cd build && cpack -G DEB -B "$PWD/packages" >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
debs=("$out/korven_${version}_amd64.deb" "$out/korven-cardsim_${version}_amd64.deb")
root=$out/root
for deb in "${debs[@]}"; do
  dpkg-deb -x "$deb" "$root"
  echo "package: $deb"
done
status=0

echo "== desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/korven.desktop" || status=1

echo "== appstreamcli validate"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.korven.korven.metainfo.xml" || status=1

echo "== systemd-analyze verify"
# A manager of its own; the unit as shipped, its program the unpacked one
# (systemd looks for a bare name in /usr/bin and /usr/local/bin only).
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
sed "s|^ExecStart=korvenctl |ExecStart=$PWD/$root/usr/bin/korvenctl |" \
  "$root/usr/lib/systemd/user/korven-monitor.service" > "$runtime/korven-monitor.service"
# It only warns about a line it cannot read ("ignoring"): any output fails.
verify=$(XDG_RUNTIME_DIR=$runtime systemd-analyze --user --man=no verify "$runtime/korven-monitor.service" 2>&1) || status=1
[ -z "$verify" ] || { echo "$verify"; status=1; }

echo "== lintian"
for deb in "${debs[@]}"; do
  report=$(lintian --tag-display-limit 0 "$deb" || true)
  [ -n "$report" ] && echo "$report"
  if grep -q "^E: " <<<"$report"; then status=1; fi
done
((status == 0)) && echo "package: every check passed"
exit $status
