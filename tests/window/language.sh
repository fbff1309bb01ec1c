#!/usr/bin/env bash
# The player's language in a real window: "LANGUAGE=de orbisk" shows the
# German main menu. The build tree's program reads the build tree's
# catalogues.
#
#   language.sh BUILD_DIR [--tsan TSAN_BUILD_DIR] [--asan ASAN_BUILD_DIR] [--keep]
#
# With --tsan or --asan the same session runs once more on that build's binary
# and fails on any report. --keep leaves the work folder (with every
# screenshot) in place.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xserver.inc"
window_script_setup language.sh "$@"

start_x_session

run_session() { # name, binary
  local name=$1 binary=$2
  local dir="$work/$name"
  [ -x "$binary" ] || { echo "language.sh: no $binary" >&2; exit 1; }
  mkdir -p "$dir/config" "$dir/run"
  chmod 700 "$dir/run"
  echo "== the German menu in a real window: $name ($binary)"
  env -u ORBISK_REGISTRY_FILE HOME="$work/home" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/run" \
    SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 "$python" "$here/language.py" "$binary" "$dir"
}

run_session plain "$build/orbisk"

run_sanitized_sessions
echo "== the German menu: passed"
