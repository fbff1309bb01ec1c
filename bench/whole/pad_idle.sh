#!/usr/bin/env bash
# The program idle with and without a game controller at rest, under Xvfb:
#   bench/whole/pad_idle.sh BUILD_DIR [--seconds N] [--rounds N]
# BUILD_DIR must hold orbisk and bench/whole/liborbisk_padshim.so.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: pad_idle.sh BUILD_DIR [--seconds N] [--rounds N]}" && pwd)
shift
work=$(mktemp -d /tmp/orbisk-pad-idle-XXXXXX)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
. "$root/tests/window/xserver.inc"
start_x_session
mkdir -p "$work/run"
chmod 700 "$work/run"
env -u ORBISK_REGISTRY_FILE HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
  /usr/bin/python3 "$root/bench/whole/pad_idle.py" "$build/orbisk" "$build/bench/whole/liborbisk_padshim.so" \
  "$work/data" "$@"
