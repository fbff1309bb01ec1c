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
build=${1:?usage: registry.sh BUILD_DIR [--tsan TSAN_BUILD_DIR] [--asan ASAN_BUILD_DIR] [--keep]}
shift
tsan=""
asan=""
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --tsan) tsan=${2:?--tsan needs a build folder}; shift 2 ;;
    --asan) asan=${2:?--asan needs a build folder}; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "registry.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
python=/usr/bin/python3
for tool in Xvfb openbox xdotool xprop import "$python"; do
  command -v "$tool" >/dev/null || { echo "registry.sh: $tool is missing (dev.sh deps installs it)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/orbisk-window-registry-XXXXXX)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ "$keep" = 1 ]; then echo "registry.sh: work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

. "$here/xserver.inc"
start_x_session

run_cases() { # name, binary
  local name=$1 binary=$2
  [ -x "$binary" ] || { echo "registry.sh: no $binary" >&2; exit 1; }
  mkdir -p "$work/$name"
  echo "== real window, registry file: $name ($binary)"
  env HOME="$work/home" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 \
    "$python" "$here/registry_session.py" "$binary" "$work/$name"
}

run_cases plain "$build/orbisk"

sanitized() { # name, build folder, report word
  local name=$1 dir=$2 word=$3
  ORBISK_WINDOW_SLOW=4 run_cases "$name" "$dir/orbisk"
  if grep -l -e "$word" -e "runtime error:" "$work/$name"/shots/*.stderr >/dev/null 2>&1; then
    echo "registry.sh: $word reported:" >&2
    cat "$work/$name"/shots/*.stderr >&2
    exit 1
  fi
}
if [ -n "$tsan" ]; then
  TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1" sanitized tsan "$tsan" ThreadSanitizer
fi
if [ -n "$asan" ]; then
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
    LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0" sanitized asan "$asan" AddressSanitizer
fi
echo "== real window, registry file: passed"
