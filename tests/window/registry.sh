#!/usr/bin/env bash
# The registry file against the game in a real window on a private X server:
# a pipe at the file's place (the menu shows, the pipe stays), and the window
# closed while the largest file the game reads is still being read (the game
# ends within a second and writes nothing over it).
#
#   registry.sh BUILD_DIR [--tsan TSAN_BUILD_DIR] [--asan ASAN_BUILD_DIR] [--keep]
#
# With --tsan or --asan the same cases run once more on that build's binary,
# with time-outs four times as long, and fail on any report.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xserver.inc"
window_script_setup registry.sh "$@"

start_x_session

run_session() { # name, binary
  [ -x "$2" ] || { echo "registry.sh: no $2" >&2; exit 1; }
  mkdir -p "$work/$1"
  echo "== real window, registry file: $1 ($2)"
  HOME="$work/home" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 \
    "$python" "$here/registry_session.py" "$2" "$work/$1"
}

run_session plain "$build/orbisk"

run_sanitized_sessions
echo "== real window, registry file: passed"
