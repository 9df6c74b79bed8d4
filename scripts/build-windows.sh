#!/usr/bin/env bash
# Cross-builds the Windows program (lampwright.exe, the demo generator and the core tests) into
# build-windows/ (or $BUILD_DIR) with Debian's mingw-w64, with the given extra CMake options;
# `ctest` there runs the tests under Wine. BUILD_TARGETS, a space-separated list, builds only
# those targets instead of everything.
#
# It installs the Debian packages it needs, then builds for Windows, once, into
# build-windows-deps/ (or $WINDOWS_DEPS_DIR): SQLite and simdjson from Debian's source packages of
# the versions the Linux build links, and GoogleTest from /usr/src/googletest. It also makes the
# Wine prefix the tests run in there. A second run finds all of that and only builds the program.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build-windows}"
deps="${WINDOWS_DEPS_DIR:-$here/build-windows-deps}"
prefix="$deps/prefix"
toolchain="$here/cmake/mingw-w64-posix.cmake"
triplet=x86_64-w64-mingw32

compiler_launcher=()
command -v ccache >/dev/null 2>&1 && compiler_launcher=(ccache)

install_packages() {
  # libsqlite3-dev and libsimdjson-dev name the versions the Linux build links; tcl runs SQLite's
  # own generator of its single-file form.
  local packages=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine64 wine fonts-wine
    build-essential cmake ninja-build dpkg-dev tcl googletest libsqlite3-dev libsimdjson-dev
  )
  local missing=() package
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
}

# "source-package version" of the installed binary package $1.
source_of() {
  dpkg-query -W -f='${source:Package} ${source:Version}' "$1"
}

# The deb-src lines of the repositories that offer the installed version of binary package $1,
# as the machine's own apt configuration lists them.
source_lines_for() {
  local binary="$1" version
  version="$(dpkg-query -W -f='${Version}' "$binary")"
  apt-cache madison "$binary" | awk -F'|' -v version="$version" '
    { gsub(/^ +| +$/, "", $2); gsub(/^ +| +$/, "", $3) }
    $2 == version {
      split($3, where, " "); suite = where[2]; component = suite
      sub(/\/[^\/]*$/, "", suite); sub(/^.*\//, "", component)
      print "deb-src " where[1] " " suite " " component
    }'
}

# Downloads and unpacks the Debian source package "$1 $2" (name, version) into $deps/src/$1, with
# an apt state of its own: the machine's apt configuration is left as it is.
fetch_source() {
  local name="$1" version="$2" binary="$3"
  local apt="$deps/apt" target="$deps/src/$name"
  mkdir -p "$apt/state/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" "$deps/src"
  source_lines_for "$binary" >"$apt/sources.list"
  if [ ! -s "$apt/sources.list" ]; then
    echo "No repository of this machine offers $binary $(dpkg-query -W -f='${Version}' "$binary")" >&2
    exit 1
  fi
  local options=(-o Dir::State="$apt/state" -o Dir::Cache="$apt/cache"
                 -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d"
                 -o APT::Sandbox::User="$(id -un)")
  apt-get "${options[@]}" -qq update
  (cd "$deps/src" && apt-get "${options[@]}" -qq source --download-only "$name=$version")
  rm -rf "$target"
  # The .dsc's signature cannot be checked without Debian's keyring; apt already checked the
  # files against the repository's signed index.
  dpkg-source -x "$deps/src/${name}_${version#*:}.dsc" "$target" >/dev/null
}

# Builds the Debian source package of the installed binary package $1 for Windows, once per
# version: $2 is the function that builds it, given the package's name and its unpacked source.
build_source_package() {
  local binary="$1" builder="$2" name version
  read -r name version <<<"$(source_of "$binary")"
  local stamp="$prefix/.built-$name-$version"
  [ -f "$stamp" ] && return
  fetch_source "$name" "$version" "$binary"
  "$builder" "$name" "$deps/src/$name"
  touch "$stamp"
}

# SQLite with the compile options Debian's own package uses, from the single file its build
# generates.
build_sqlite() {
  local name="$1" source="$2"
  local work="$deps/build/$name"
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && "$source/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
  local options
  read -ra options <<<"$(grep -o -- '-DSQLITE_[A-Za-z0-9_]*\(=[0-9]*\)\?' "$source/debian/rules" | tr '\n' ' ')"
  "${compiler_launcher[@]}" "$triplet-gcc-posix" -O2 -fno-strict-aliasing "${options[@]}" \
    -c "$work/sqlite3.c" -o "$work/sqlite3.o"
  mkdir -p "$prefix/include" "$prefix/lib"
  rm -f "$prefix/lib/libsqlite3.a"
  "$triplet-gcc-ar-posix" rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
  cp "$work/sqlite3.h" "$source/src/sqlite3ext.h" "$prefix/include/"
}

# Builds and installs a CMake project for Windows into the prefix: $1 the name, $2 the source,
# then CMake options of its own.
build_cmake_project() {
  local name="$1" source="$2"
  shift 2
  local launchers=()
  [ ${#compiler_launcher[@]} -gt 0 ] &&
    launchers=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$source" -B "$deps/build/$name" -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${launchers[@]}" "$@" >/dev/null
  cmake --build "$deps/build/$name" --parallel "$(nproc)" >/dev/null
  cmake --install "$deps/build/$name" >/dev/null
}

build_googletest() {
  local version
  version="$(dpkg-query -W -f='${Version}' googletest)"
  local stamp="$prefix/.built-googletest-$version"
  [ -f "$stamp" ] && return
  build_cmake_project googletest /usr/src/googletest -DBUILD_GMOCK=ON
  touch "$stamp"
}

# The Wine prefix the tests run in, of its own rather than ~/.wine. Wine's null graphics driver
# lets windows exist without an X server; without a debugger named, a crashing program ends at
# once with its exception's code, as the crash handlers' tests expect, instead of waiting on
# Wine's debugger.
make_wine_prefix() {
  local wineprefix="$deps/wineprefix"
  [ -f "$wineprefix/.lampwright-ready" ] && return
  rm -rf "$wineprefix"
  (
    export WINEPREFIX="$wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineboot --init >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d "" /f \
      >/dev/null 2>&1
    wineserver -w
  )
  touch "$wineprefix/.lampwright-ready"
}

# CMake's cross-compiling emulator: runs a Windows program in that prefix, quietly. The first
# program starts a server that stays a while after the last one ends, with Wine's own helper
# programs, which start with no output: helpers started by a test would hold its output open
# until the server ends, and each test's start would pay for a new server (seconds, not a quarter
# of one).
write_emulator() {
  cat >"$deps/wine-run" <<WRAPPER
#!/bin/sh
export WINEPREFIX='$deps/wineprefix' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
(
  flock 9
  if wineserver -p30 2>/dev/null 9>&-; then wine wineboot </dev/null >/dev/null 2>&1 9>&-; fi
) 9>"\$WINEPREFIX/.server-lock"
exec wine "\$@"
WRAPPER
  chmod +x "$deps/wine-run"
}

install_packages
build_source_package libsqlite3-dev build_sqlite
build_source_package libsimdjson-dev build_cmake_project
build_googletest
make_wine_prefix
write_emulator

launchers=()
[ ${#compiler_launcher[@]} -gt 0 ] && launchers=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Optimized as the Linux build is (-O2: GCC 12 warns falsely about std::string at -O3), without
# debug information: mingw keeps it inside the .exe, and Wine then takes seconds to load each test
# program.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$deps/wine-run" -DBUILD_UI=OFF "${launchers[@]}" "$@"
read -ra targets <<<"${BUILD_TARGETS:-all}"
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
