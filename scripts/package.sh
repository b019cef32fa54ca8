#!/usr/bin/env bash
# Builds the Debian packages (cpack -G DEB) from build/ into build/packages/
# and checks them: desktop-file-validate on the desktop entry,
# appstreamcli validate on the AppStream metainfo and lintian on each
# package. Fails on any error; prints lintian's warnings, which are known
# and listed in docs/packaging.md.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/build.ninja ] || bash scripts/setup.sh --demo
cmake --build build -j "$(nproc)" --target korven korvenctl korvenctl_docs korven-cardsim >/dev/null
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

echo "== lintian"
for deb in "${debs[@]}"; do
  report=$(lintian --tag-display-limit 0 "$deb" || true)
  [ -n "$report" ] && echo "$report"
  if grep -q "^E: " <<<"$report"; then status=1; fi
done
((status == 0)) && echo "package: every check passed"
exit $status
