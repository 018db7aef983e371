#!/usr/bin/env bash
# Builds the tests with sanitizers into their own folders and runs them; any report fails the run.
#   asan: AddressSanitizer (with leak checks) and UndefinedBehaviorSanitizer over every test, in build-asan/.
#   tsan: ThreadSanitizer over the access layer's threading tests only, in build-tsan/. Qt's own locks and queued
#         events are invisible to it on Linux, so over windows it would report races that are not there; the
#         layer's locks are standard mutexes, which it sees.
# Usage: scripts/run-sanitizers.sh [asan|tsan ...]      (both when none given)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Compiler cache keys relative to the checkout, so another clone of the same sources reuses them.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
# Debug information names the build folder; left out of the cache key, so another clone still reuses it.
export CCACHE_NOHASHDIR=1
# The test, sanitizer and fuzz builds with their precompiled headers outgrow ccache's default 5 GB, which would
# evict one build's objects while another is made.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
kinds=("$@")
if [ ${#kinds[@]} -eq 0 ]; then
  kinds=(asan tsan)
fi

bash "$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen

# Line tables (-g1) are all a sanitizer report needs to name functions and lines, at a fraction of the full
# debug information's compile and link time.
# Each source is compiled on its own here: the README's unity build cannot show a source that leans on an
# include of another source of its unit, this build does.
configure() {
  local build="$1" sanitizers="$2"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIVO_SANITIZE="$sanitizers" \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DMIVO_BUILD_BENCH=OFF
  fi
}

run_asan() {
  local build="${ASAN_BUILD_DIR:-$root/build-asan}"
  configure "$build" "address,undefined"
  local TIMEFORMAT="== AddressSanitizer build: %R s wall, %U s user, %S s system"
  time cmake --build "$build" --parallel "$(nproc)"
  TIMEFORMAT="== AddressSanitizer tests: %R s wall, %U s user, %S s system"
  # Full stacks for every allocation (Qt is built without frame pointers): a leak is matched against the
  # suppressions by every function that led to it.
  time ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:fast_unwind_on_malloc=0" \
  LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 900
}

run_tsan() {
  local build="${TSAN_BUILD_DIR:-$root/build-tsan}"
  configure "$build" "thread"
  cmake --build "$build" --parallel "$(nproc)" --target platform_oracle_tests platform_oracle_oci_test
  # Background runs hand their answer to the window's thread through Qt's queued events, whose locks the
  # sanitizer cannot see; their tests run everywhere else.
  local filter='*Thread*:*Break*:*Worker*:*NeverWaits*:*CallTimeLimit*:*FetchHandler*:*Busy*-BackgroundRunThreads.*:BackgroundLogon.*:BackgroundPosts.*'
  for test in platform_oracle_tests platform_oracle_oci_test; do
    local program
    program="$(find "$build/tests" -type f -name "$test" -perm -u+x | head -n 1)"
    echo "== ThreadSanitizer: $test ($filter)"
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
      timeout 600 "$program" --gtest_filter="$filter"
  done
}

for kind in "${kinds[@]}"; do
  case "$kind" in
    asan) run_asan ;;
    tsan) run_tsan ;;
    *) echo "unknown sanitizer run: $kind (asan or tsan)" >&2; exit 2 ;;
  esac
done
