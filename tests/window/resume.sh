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
build=${1:?usage: resume.sh BUILD_DIR [--tsan TSAN_BUILD_DIR] [--asan ASAN_BUILD_DIR] [--keep]}
shift
tsan=""
asan=""
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --tsan) tsan=${2:?--tsan needs a build folder}; shift 2 ;;
    --asan) asan=${2:?--asan needs a build folder}; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "resume.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
python=/usr/bin/python3
for tool in Xvfb openbox xdotool xprop import "$python"; do
  command -v "$tool" >/dev/null || { echo "resume.sh: $tool is missing (dev.sh deps installs it)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/orbisk-resume-XXXXXX)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ "$keep" = 1 ]; then echo "resume.sh: work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

. "$here/xserver.inc"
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

sanitized_session() { # name, build folder, report word
  local name=$1 dir=$2 word=$3
  ORBISK_WINDOW_SLOW=4 run_session "$name" "$dir/orbisk"
  if grep -l -e "$word" -e "runtime error:" "$work/$name"/shots/*.stderr >/dev/null 2>&1; then
    echo "resume.sh: $word reported:" >&2
    cat "$work/$name"/shots/*.stderr >&2
    exit 1
  fi
  echo "== interrupted game under $word: quiet"
}
if [ -n "$tsan" ]; then
  TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1" sanitized_session tsan "$tsan" ThreadSanitizer
fi
if [ -n "$asan" ]; then
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
    LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0" \
    sanitized_session asan "$asan" AddressSanitizer
fi
echo "== interrupted game: passed"
