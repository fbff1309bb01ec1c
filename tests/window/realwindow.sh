#!/usr/bin/env bash
# The installed game in a real window on a private X server, played with real
# pointer events: the opening, the menu, a second start, a game with moves and
# a line, pause and restore, mute, options, help, the high-score table, EXIT;
# then the window closed during the opening and during a journey.
#
#   realwindow.sh BUILD_DIR [--tsan TSAN_BUILD_DIR] [--asan ASAN_BUILD_DIR] [--keep]
#
# BUILD_DIR is installed into a temporary prefix and the installed binary is
# played. With --tsan (ThreadSanitizer) or --asan (AddressSanitizer and
# UndefinedBehaviorSanitizer), the same session runs once more on that build's
# binary and fails on any report. --keep leaves the work folder (with every
# screenshot) in place.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xserver.inc"
window_script_setup realwindow.sh "$@"

# The installed program, as a packager's prefix holds it.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/orbisk share/applications/com.velmora.Orbisk.desktop share/metainfo/com.velmora.Orbisk.metainfo.xml; do
  [ -e "$work/prefix/$f" ] || { echo "realwindow.sh: the install lacks $f" >&2; exit 1; }
done
ls "$work"/prefix/share/icons/hicolor/*/apps/orbisk.png >/dev/null 2>&1 ||
  { echo "realwindow.sh: the install lacks the hicolor icons" >&2; exit 1; }

# A private X server with a window manager, so that the window can be
# minimised and restored.
start_x_session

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

run_sanitized_sessions --quick
echo "== real window: passed"
