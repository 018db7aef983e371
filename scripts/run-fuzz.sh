#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang into build-fuzz/ (or $FUZZ_BUILD_DIR) and runs them all at once,
# each from its seed corpus fuzz/corpus/<name> for the given seconds (default 60). Fails when any target reports
# a finding; the input that broke it is kept as build-fuzz/runs/<name>/crash-* (or leak-*, timeout-*).
# Usage: scripts/run-fuzz.sh [seconds] [name ...]      names: the folders of fuzz/corpus (all when none given)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Compiler cache keys relative to the checkout, so another clone of the same sources reuses them.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
# Debug information names the build folder; left out of the cache key, so another clone still reuses it.
export CCACHE_NOHASHDIR=1
# The test, sanitizer and fuzz builds with their precompiled headers outgrow ccache's default 5 GB, which would
# evict one build's objects while another is made.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
shift || true

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for dir in "$root"/fuzz/corpus/*/; do
    names+=("$(basename "$dir")")
  done
fi

bash "$root/scripts/install-deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DMIVO_FUZZ=ON -DMIVO_BUILD_TESTS=OFF -DMIVO_BUILD_BENCH=OFF
fi
cmake --build "$build" --parallel "$(nproc)" --target fuzz

declare -A pids
for name in "${names[@]}"; do
  run="$build/runs/$name"
  mkdir -p "$run/corpus"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$run/")
  if [ -f "$root/fuzz/$name.dict" ]; then
    options+=(-dict="$root/fuzz/$name.dict")
  fi
  # New inputs go into the run's own corpus; the seeds in the tree stay as they are.
  "$build/fuzz/fuzz_$name" "${options[@]}" "$run/corpus" "$root/fuzz/corpus/$name" >"$run/log" 2>&1 &
  pids[$name]=$!
done

failed=()
for name in "${names[@]}"; do
  log="$build/runs/$name/log"
  if wait "${pids[$name]}"; then
    echo "fuzz_$name: no finding ($(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" || echo 'no summary'))"
  else
    failed+=("$name")
    echo "fuzz_$name: FINDING"
    tail -n 40 "$log"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Findings in: ${failed[*]} (inputs under $build/runs/<name>/)"
  exit 1
fi
