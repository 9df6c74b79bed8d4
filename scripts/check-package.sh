#!/usr/bin/env bash
# Makes the Debian package from a finished build in build/ (or $BUILD_DIR) and checks it: the files
# a desktop install needs are in it, its executable runs, dpkg-shlibdeps found its libraries,
# lintian reports no error and AppStream accepts its metainfo and finds the desktop entry it names.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${BUILD_DIR:-$here/build}"

fail() {
  echo "package check: $*" >&2
  exit 1
}

# A package left from an earlier build must not stand in for this one.
rm -f lampwright_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; fail "cpack failed"; }
shopt -s nullglob
packages=(lampwright_*.deb)
[ ${#packages[@]} -eq 1 ] || fail "expected one lampwright_*.deb, found: ${packages[*]}"
deb="${packages[0]}"

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg -x "$deb" "$unpacked"
for file in usr/bin/lampwright usr/lib/lampwright/dialog/lampwright-dialog.so usr/share/applications/lampwright.desktop \
  usr/share/icons/hicolor/scalable/apps/lampwright.svg \
  usr/share/metainfo/io.github.lampwright.Lampwright.metainfo.xml \
  usr/share/doc/lampwright/copyright usr/share/doc/lampwright/changelog.gz; do
  [ -f "$unpacked/$file" ] || fail "$file is missing from $deb"
done
# The packaged executable is stripped: it must still start.
"$unpacked/usr/bin/lampwright" --version | grep -q '^lampwright ' || fail "the packaged lampwright does not run"
# Without dpkg-shlibdeps the package would install without Qt and fail at start.
depends="$(dpkg-deb -f "$deb" Depends)"
[[ $depends == *libqt6widgets6* ]] || fail "Depends lacks Qt: $depends"
# Qt's Japanese texts come from its translations, which no library links to.
[[ $depends == *qt6-translations-l10n* ]] || fail "Depends lacks Qt's translations: $depends"

lintian --fail-on error "$deb" || fail "lintian reports errors"
appstreamcli validate-tree --no-net "$unpacked" || fail "appstreamcli rejects the installed metainfo"
echo "package check: $deb passed"
