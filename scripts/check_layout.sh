#!/usr/bin/env bash
# Keeps the layers apart, by their includes:
# - src/engine and src/platform never include from src/game (upward calls
#   go through hooks that the game installs); the one exception is the
#   program's entry, WinMain.cpp, which is built into the executable;
# - only src/host includes SDL or POSIX headers (the host's own tests may);
# - only src/host names a concrete host backend (src/host/sdl, src/host/headless).
# Prints each offending line and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
report() {
  local rule=$1 matches=$2
  if [ -n "$matches" ]; then
    echo "layout: $rule" >&2
    echo "$matches" | sed 's/^/  /' >&2
    status=1
  fi
}

sources() {
  find "$@" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c' \) 2>/dev/null
}

upward=$(sources src/engine src/platform | grep -v "^src/platform/win95/WinMain.cpp$" | xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"game/' || true)
report "engine and platform code includes game code" "$upward"

posix='(unistd|pthread|fcntl|dlfcn|dirent|sched|semaphore|poll|termios|pwd|grp|spawn|syslog|netdb|glob|fnmatch|libgen|sys/[a-z_/]+|netinet/[a-z_]+|arpa/[a-z_]+)\.h'
outside=$(sources src tools bench fuzz tests | grep -vE '^(src/host|tests/host)/' || true)
if [ -n "$outside" ]; then
  platform=$(echo "$outside" | xargs grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"](SDL2?/|SDL[_.a-z0-9]*\.h|$posix)" || true)
  report "SDL or POSIX header outside src/host" "$platform"
fi

concrete=$(sources src | grep -vE '^src/host/' | xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"host/(sdl|headless)/' || true)
report "code outside src/host names a concrete host backend" "$concrete"

exit $status
