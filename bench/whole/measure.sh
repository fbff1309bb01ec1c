#!/usr/bin/env bash
# Whole-program measurements under Xvfb against the budgets, as a table:
#   bench/whole/measure.sh BUILD_DIR [--seconds N] [--starts N] [--rounds N] [--peer GTKBALLS]
# BUILD_DIR must hold orbisk and bench/whole/liborbisk_startshim.so (a plain
# optimised build: cmake --build BUILD_DIR); the benchmarks of its bench
# folder that are built join the table.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: measure.sh BUILD_DIR [--seconds N] [--starts N]}" && pwd)
shift
work=$(mktemp -d /tmp/orbisk-measure-XXXXXX)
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
mkdir -p "$work/config" "$work/run"
chmod 700 "$work/run"
env -u ORBISK_REGISTRY_FILE HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
  /usr/bin/python3 "$root/bench/whole/measure.py" "$build/orbisk" "$build/bench/whole/liborbisk_startshim.so" \
  "$work/data" --bench "$build/bench" "$@"
