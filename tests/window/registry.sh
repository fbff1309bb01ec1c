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
build=${1:?usage: registry.sh BUILD_DIR [--tsan DIR] [--asan DIR] [--keep]}
shift
declare -A sanitizer_build=()
keep=0
while [ $# -gt 0 ]; do
  if [ "$1" = --keep ]; then keep=1; shift; continue; fi
  [ "$1" = --tsan ] || [ "$1" = --asan ] || { echo "registry.sh: unknown option $1" >&2; exit 2; }
  sanitizer_build[${1#--}]=${2:?$1 needs a build folder}
  shift 2
done
for tool in Xvfb openbox xdotool xprop import /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "registry.sh: $tool is missing (dev.sh deps installs it)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/orbisk-window-registry-XXXXXX)
xvfb_pid=""
wm_pid=""
trap 'kill $wm_pid $xvfb_pid 2>/dev/null || true; wait 2>/dev/null || true
      if [ "$keep" = 1 ]; then echo "registry.sh: work folder kept: $work"; else rm -rf "$work"; fi' EXIT
. "$here/xserver.inc"
start_x_session

run_cases() { # name, binary
  [ -x "$2" ] || { echo "registry.sh: no $2" >&2; exit 1; }
  mkdir -p "$work/$1"
  echo "== real window, registry file: $1 ($2)"
  HOME="$work/home" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 \
    /usr/bin/python3 "$here/registry_session.py" "$2" "$work/$1"
}

run_cases plain "$build/orbisk"
for name in tsan asan; do
  dir=${sanitizer_build[$name]:-}
  [ -n "$dir" ] || continue
  TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1" \
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
    LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0" ORBISK_WINDOW_SLOW=4 \
    run_cases "$name" "$dir/orbisk"
  if grep -l -e "Sanitizer" -e "runtime error:" "$work/$name"/shots/*.stderr >/dev/null 2>&1; then
    echo "registry.sh: the $name build reported:" >&2
    cat "$work/$name"/shots/*.stderr >&2
    exit 1
  fi
done
echo "== real window, registry file: passed"
