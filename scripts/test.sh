#!/usr/bin/env bash
# Checks the include rules, builds and runs every test, runs the game for a
# few seconds and the SDL backend's tests in a real X server without a
# screen, builds and runs the tests again with the address and
# undefined-behaviour sanitizers, and the tests of the programs that start
# threads with the thread sanitizer, then runs each fuzz target for its share
# of five minutes. Prints the time of each stage as it ends, and all of them
# at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

run_start=$SECONDS
stage_start=$SECONDS
stage_times=()
# Ends the stage that is running: records and prints its time.
stage_done() {
  local took=$((SECONDS - stage_start))
  stage_times+=("$(printf '%-28s %5d s' "$1" "$took")")
  printf '== %s: %d s (elapsed %d s)\n' "$1" "$took" $((SECONDS - run_start))
  stage_start=$SECONDS
}
print_stage_times() {
  local status=$? line
  echo "== stage times"
  for line in "${stage_times[@]}"; do echo "  $line"; done
  [ "$status" -eq 0 ] || printf '  %-28s %5d s\n' "(failed stage)" $((SECONDS - stage_start))
  printf '  %-28s %5d s\n' total $((SECONDS - run_start))
}
trap print_stage_times EXIT

bash scripts/check_layout.sh
stage_done "layout check"
bash scripts/setup.sh
stage_done setup

jobs=$(nproc)
# Every configuration precompiles the test framework's headers and, where
# there is a compiler cache, compiles through it. The cache accepts the
# precompiled header only with these two sloppinesses.
configure=(-G Ninja -DGAME_TEST_PCH=ON)
if command -v ccache >/dev/null 2>&1; then
  configure+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_SLOPPINESS=pch_defines,time_macros
fi
# The sanitizer builds keep their assertions, at -O1 (the sanitizers run the
# tests several times faster than at -O0) with line tables only (enough for
# their reports, and far cheaper to compile than full debug information).
sanitized=(-DCMAKE_BUILD_TYPE=Debug -DGAME_BENCH=OFF "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1")

cmake -S . -B build "${configure[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
stage_done build
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 120
stage_done tests

# The real backend, in a virtual X server: SIGTERM reaches the game as its
# quit message, so it must shut down cleanly with exit code 0. A CI machine
# has no sound card: SDL's dummy audio driver stands in for one.
export SDL_AUDIODRIVER=dummy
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

# The SDL backend's own tests (their suites are named Sdl...) skip without a
# display: here they have one, so none may be missing or skipped.
sdl_log=$(mktemp)
xvfb-run -a ctest --test-dir build -R '(^|/)Sdl[^.]*\.' --no-tests=error --output-on-failure --timeout 120 \
  | tee "$sdl_log"
if grep -q '(Skipped)' "$sdl_log"; then
  echo "SDL backend tests skipped under xvfb" >&2
  exit 1
fi
rm -f "$sdl_log"
stage_done "game and SDL tests (xvfb)"

cmake -S . -B build-asan "${configure[@]}" "${sanitized[@]}" -DGAME_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
stage_done "ASan/UBSan build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 300
stage_done "ASan/UBSan tests"

# The thread sanitizer takes the test programs that start threads (label
# "threads"). Thread leaks are not reported: the fatal-path tests end the
# process on purpose with the file streamer's thread still running, and they
# are in most programs. The floating-point trap tests expect the process to
# die of SIGFPE, so the sanitizer leaves that signal alone.
cmake -S . -B build-tsan "${configure[@]}" "${sanitized[@]}" -DGAME_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target threaded_tests
stage_done "TSan build"
# Without address-space randomisation: the sanitizer's fixed shadow layout
# clashes with the wider randomisation of newer kernels.
TSAN_OPTIONS="report_thread_leaks=0 handle_sigfpe=0 second_deadlock_stack=1" \
  setarch "$(uname -m)" -R ctest --test-dir build-tsan -L threads -j "$jobs" --output-on-failure --timeout 300
stage_done "TSan tests"

# Every reader of untrusted data has a fuzz target: together they run for
# five minutes at most (30 s each while there are ten or fewer), each from
# the seed corpus that the data builder writes.
CC=clang CXX=clang++ cmake -S . -B build-fuzz "${configure[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGAME_FUZZ=ON -DGAME_TESTS=OFF -DGAME_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"
stage_done "fuzz build"
targets=()
for target in build-fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] && targets+=("$target")
done
fuzz_total=300
seconds=30
if [ ${#targets[@]} -gt 0 ] && [ $((fuzz_total / ${#targets[@]})) -lt $seconds ]; then
  seconds=$((fuzz_total / ${#targets[@]}))
  [ "$seconds" -ge 1 ] || seconds=1
fi
for target in "${targets[@]}"; do
  name=$(basename "$target")
  kind=${name#fuzz_}
  corpus=build-fuzz/fuzz/corpus/$kind
  [ -d "$corpus" ] || corpus=build-fuzz/fuzz/corpus/${kind%%_*}
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "fuzzing $name for $seconds s"
  "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=0 "$work" >"$work.log" 2>&1 \
    || { tail -40 "$work.log"; echo "fuzz target $name failed" >&2; exit 1; }
  rm -rf "$work" "$work.log"
done
echo "fuzz targets: ok"
stage_done "fuzzing"
