#!/usr/bin/env bash
# The installed game in a real window on a private X server, played with real
# pointer events: the opening, the menu, a second start, a game with moves and
# a line, pause and restore, mute, options, help, the high-score table, EXIT;
# then the window closed during the opening and during a journey.
#
#   realwindow.sh BUILD_DIR [--tsan TSAN_BUILD_DIR] [--keep]
#
# BUILD_DIR is installed into a temporary prefix and the installed binary is
# played. With --tsan, the same session runs once more on the ThreadSanitizer
# build's binary and fails on any report. --keep leaves the work folder (with
# every screenshot) in place.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: realwindow.sh BUILD_DIR [--tsan TSAN_BUILD_DIR] [--keep]}
shift
tsan=""
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --tsan) tsan=${2:?--tsan needs a build folder}; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "realwindow.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
python=/usr/bin/python3
for tool in Xvfb openbox xdotool xprop import "$python"; do
  command -v "$tool" >/dev/null || { echo "realwindow.sh: $tool is missing (dev.sh deps installs it)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/orbisk-window-XXXXXX)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ "$keep" = 1 ]; then echo "realwindow.sh: work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# The installed program, as a packager's prefix holds it.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/orbisk share/applications/com.velmora.Orbisk.desktop share/metainfo/com.velmora.Orbisk.metainfo.xml; do
  [ -e "$work/prefix/$f" ] || { echo "realwindow.sh: the install lacks $f" >&2; exit 1; }
done
ls "$work"/prefix/share/icons/hicolor/*/apps/orbisk.png >/dev/null 2>&1 ||
  { echo "realwindow.sh: the install lacks the hicolor icons" >&2; exit 1; }

# A private X server on a free display (Xvfb picks it and writes its number).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "realwindow.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# A window manager, so that the window can be minimised and restored.
mkdir -p "$work/home"
HOME="$work/home" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

run_session() { # name, binary, extra python args...
  local name=$1 binary=$2; shift 2
  local dir="$work/$name"
  mkdir -p "$dir/config" "$dir/run"
  chmod 700 "$dir/run"
  echo "== real window: $name ($binary)"
  env -u ORBISK_REGISTRY_FILE HOME="$work/home" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/run" \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" SDL_VIDEODRIVER=x11 \
    "$python" "$here/session.py" "$binary" "$dir" "$@"
  # The real audio path ran: the disk driver received the mixer's output.
  [ -s "$dir/audio.raw" ] || { echo "realwindow.sh: no audio reached the audio driver" >&2; return 1; }
}

run_session installed "$work/prefix/bin/orbisk"

if [ -n "$tsan" ]; then
  [ -x "$tsan/orbisk" ] || { echo "realwindow.sh: no $tsan/orbisk" >&2; exit 1; }
  export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1"
  ORBISK_WINDOW_SLOW=4 run_session tsan "$tsan/orbisk" --quick
  if grep -l "ThreadSanitizer" "$work"/tsan/shots/*.stderr >/dev/null 2>&1; then
    echo "realwindow.sh: ThreadSanitizer reported:" >&2
    cat "$work"/tsan/shots/*.stderr >&2
    exit 1
  fi
  echo "== real window under ThreadSanitizer: quiet"
fi
echo "== real window: passed"
