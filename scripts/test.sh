#!/usr/bin/env bash
# Builds and runs every test, runs the game for a few seconds in a real X
# server without a screen, then builds and runs the tests again with the
# address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 120

# The real backend, in a virtual X server: SIGTERM reaches the game as its
# quit message, so it must shut down cleanly with exit code 0.
echo "game with the sdl backend under xvfb:"
run_dir=$(mktemp -d)
(cd build/demo && XDG_RUNTIME_DIR="$run_dir" XDG_CONFIG_HOME="$run_dir" \
  xvfb-run -a bash -c '../game @sdl.rsp & pid=$!; sleep 3; kill -TERM $pid; wait $pid') \
  && status=0 || status=$?
rm -rf "$run_dir"
if [ "$status" -ne 0 ]; then
  echo "game under xvfb ended with status $status" >&2
  exit 1
fi
echo "game under xvfb: ok"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=ON -DGAME_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 300

# Every reader of untrusted data has a fuzz target: each runs for 30 seconds
# from the seed corpus that the data builder writes.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGAME_FUZZ=ON -DGAME_TESTS=OFF -DGAME_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"
for target in build-fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  kind=${name#fuzz_}
  corpus=build-fuzz/fuzz/corpus/$kind
  [ -d "$corpus" ] || corpus=build-fuzz/fuzz/corpus/${kind%%_*}
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "fuzzing $name for 30 s"
  "$target" -max_total_time=30 -timeout=10 -print_final_stats=0 "$work" >"$work.log" 2>&1 \
    || { tail -40 "$work.log"; echo "fuzz target $name failed" >&2; exit 1; }
  rm -rf "$work" "$work.log"
done
echo "fuzz targets: ok"
