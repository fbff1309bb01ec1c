#!/usr/bin/env bash
# A shared daily result in a real window: a challenge game played to its
# end, its result shared from the day's table (S), the program started again
# with --replay on the shared file, and the replay checked and watched.
#
#   replay.sh BUILD_DIR [--tsan TSAN_BUILD_DIR] [--asan ASAN_BUILD_DIR] [--keep]
#
# With --tsan or --asan the same session runs once more on that build's binary
# and fails on any report. --keep leaves the work folder (with every
# screenshot) in place.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xserver.inc"
window_script_setup replay.sh "$@"

start_x_session

run_session() { # name, binary
  local name=$1 binary=$2
  local dir="$work/$name"
  [ -x "$binary" ] || { echo "replay.sh: no $binary" >&2; exit 1; }
  mkdir -p "$dir/config" "$dir/data" "$dir/run"
  chmod 700 "$dir/run"
  echo "== a shared replay in a real window: $name ($binary)"
  env -u ORBISK_REGISTRY_FILE HOME="$work/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
    XDG_RUNTIME_DIR="$dir/run" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 \
    "$python" "$here/replay.py" "$binary" "$dir"
}

run_session plain "$build/orbisk"

run_sanitized_sessions
echo "== the shared replay: passed"
