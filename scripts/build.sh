#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR) with the given extra CMake options.
# BUILD_TARGETS, a space-separated list, builds only those targets instead of everything.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
# ccache, when the machine has it, makes rebuilds in several build folders cheap.
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" "$@"
read -ra targets <<<"${BUILD_TARGETS:-all}"
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
