#!/usr/bin/env bash
# The frames in a real window are the game's own, as it hands them in: by the
# program's own X connection and by SDL's upload (the way taken without it).
# A planet selected, a journey, a burst and resizes; each frame is read back
# from the X server as it arrives and compared with the game's.
#
#   present.sh BUILD_DIR [--tsan TSAN_BUILD_DIR] [--asan ASAN_BUILD_DIR] [--keep]
#
# With --tsan (both ways) or --asan (the program's own), the sessions run once
# more on that build and fail on any report.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xserver.inc"
window_script_setup present.sh "$@"

start_x_session

run_session() { # name, build folder, way
  local name=$1 dir=$2 way=$3
  local binary="$dir/tests/window/orbisk-present-check"
  [ -x "$binary" ] || { echo "present.sh: no $binary" >&2; exit 1; }
  mkdir -p "$work/$name/config" "$work/$name/run"
  chmod 700 "$work/$name/run"
  echo "== frames in a real window: $name ($way)"
  env -u ORBISK_REGISTRY_FILE HOME="$work/home" XDG_CONFIG_HOME="$work/$name/config" \
    XDG_RUNTIME_DIR="$work/$name/run" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 \
    "$python" "$here/present.py" "$binary" "$work/$name" "$way"
}

quiet_or_fail() { # name, report word
  if grep -l -e "$2" -e "runtime error:" "$work/$1"/*.stderr >/dev/null 2>&1; then
    echo "present.sh: $2 reported:" >&2
    cat "$work/$1"/*.stderr >&2
    exit 1
  fi
}

run_session plain-x11 "$build" x11
run_session plain-sdl "$build" sdl
if [ -n "$tsan" ]; then
  for way in x11 sdl; do
    TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1" ORBISK_WINDOW_SLOW=4 \
      run_session "tsan-$way" "$tsan" "$way"
    quiet_or_fail "tsan-$way" ThreadSanitizer
  done
fi
if [ -n "$asan" ]; then
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
    LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0" ORBISK_WINDOW_SLOW=4 \
    run_session asan-x11 "$asan" x11
  quiet_or_fail asan-x11 AddressSanitizer
fi
echo "== frames in a real window: passed"
