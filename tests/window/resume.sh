#!/usr/bin/env bash
# An interrupted game in a real window: a game played a few moves is closed
# by the window manager's close, and the next start shows the same field and
# score; left through its exit button, the next start is at the menu again.
#
#   resume.sh BUILD_DIR [--tsan TSAN_BUILD_DIR] [--asan ASAN_BUILD_DIR] [--keep]
#
# With --tsan or --asan the same session runs once more on that build's binary
# and fails on any report. --keep leaves the work folder (with every
# screenshot) in place.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xserver.inc"
window_script_setup resume.sh "$@"

start_x_session

run_session() { # name, binary
  local name=$1 binary=$2
  local dir="$work/$name"
  [ -x "$binary" ] || { echo "resume.sh: no $binary" >&2; exit 1; }
  mkdir -p "$dir/config" "$dir/run"
  chmod 700 "$dir/run"
  echo "== interrupted game in a real window: $name ($binary)"
  env -u ORBISK_REGISTRY_FILE HOME="$work/home" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/run" \
    SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 "$python" "$here/resume.py" "$binary" "$dir"
}

run_session plain "$build/orbisk"

run_sanitized_sessions
echo "== interrupted game: passed"
