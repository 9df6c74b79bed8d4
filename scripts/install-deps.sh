#!/usr/bin/env bash
# Installs every Debian and npm package the build, the demo, the package and the tests need. Safe
# to rerun: once everything is there it asks no package manager anything, so it works offline.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config
  libsqlite3-dev zlib1g-dev libsimdjson-dev qt6-base-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  sqlite3 fonts-ipafont-gothic fonts-liberation2 desktop-file-utils xvfb xauth clang libclang-rt-dev qt6-translations-l10n
  dpkg-dev file lintian appstream
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
# Node.js may come from another packaging that bundles npm, and Chromium may be there already:
# ask for the programs, not for Debian's package names.
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The npm packages of the browser tests (a headless-browser driver, the page's image library and an
# accessibility checker) and of the script lint. A copy of the package list and lock file each
# folder was installed from is kept beside its packages: npm runs again only when they are missing
# or either file changed.
for folder in "$here/tests/browser" "$here/tools/lint"; do
  [ -f "$folder/package.json" ] || continue
  stamp="$folder/node_modules/.lampwright-installed-from"
  installedFrom() { cat "$folder/package.json" "$folder/package-lock.json" 2>/dev/null || true; }
  if ! installedFrom | cmp -s - "$stamp"; then
    (cd "$folder" && if [ -f package-lock.json ]; then npm ci --no-audit --no-fund; else npm install --no-audit --no-fund; fi)
    installedFrom >"$stamp"
  fi
done
