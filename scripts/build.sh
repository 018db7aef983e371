#!/usr/bin/env bash
# Installs what is missing, configures and builds everything into build/ (or $BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Compiler cache keys relative to the checkout, so another clone of the same sources reuses them.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
# Debug information names the build folder; left out of the cache key, so another clone still reuses it.
export CCACHE_NOHASHDIR=1
# The test, sanitizer and fuzz builds with their precompiled headers outgrow ccache's default 5 GB, which would
# evict one build's objects while another is made.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
build="${BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
# Each target's sources are compiled a few at a time in one unit (a unity build): most of a source's compile time
# is the Qt headers it includes, read once per unit instead of once per source.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8
fi
cmake --build "$build" --parallel "$(nproc)" "$@"
