#!/usr/bin/env bash
# Installs every Debian and npm package the build, the demo and the tests need. Safe to rerun:
# once everything is there it asks no package manager anything, so it works offline.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config
  libsqlite3-dev zlib1g-dev libsimdjson-dev qt6-base-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  sqlite3 fonts-ipafont-gothic desktop-file-utils xvfb xauth clang libclang-rt-dev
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

# The browser tests' own packages (a headless-browser driver and the page's image library). A copy
# of the package list and lock file they were installed from is kept beside them: npm runs again
# only when they are missing or either file changed.
browser="$here/tests/browser"
if [ -f "$browser/package.json" ]; then
  stamp="$browser/node_modules/.lampwright-installed-from"
  installedFrom() { cat "$browser/package.json" "$browser/package-lock.json" 2>/dev/null || true; }
  if ! installedFrom | cmp -s - "$stamp"; then
    (cd "$browser" && if [ -f package-lock.json ]; then npm ci --no-audit --no-fund; else npm install --no-audit --no-fund; fi)
    installedFrom >"$stamp"
  fi
fi
