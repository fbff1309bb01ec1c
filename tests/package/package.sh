#!/usr/bin/env bash
# The Debian package, built and judged the way a packager and a player meet it:
#   1. dpkg-buildpackage -us -uc -b on a copy of the tree (tracked files only,
#      as a clean clone has them), with the plain test suite in dh_auto_test;
#   2. lintian on the result: no errors, no warnings;
#   3. apt-get install ./orbisk_*.deb; the installed desktop entry and
#      AppStream file validated, the manual page and icons in place;
#   4. the game started from its desktop entry's Exec line under a private X
#      server, its window mapped and the main menu read from its pixels;
#   5. apt-get remove, dpkg --purge, and nothing of the package left behind.
#
#   package.sh [--keep]
#
# Needs root (or sudo) to install and purge. --keep leaves the work folder
# (the built packages, the build log, the menu screenshot) in place.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
keep=0
case "${1:-}" in
  --keep) keep=1 ;;
  "") ;;
  *) echo "usage: package.sh [--keep]" >&2; exit 2 ;;
esac
python=/usr/bin/python3
for tool in git dpkg-buildpackage dh lintian desktop-file-validate appstreamcli apt-get Xvfb openbox xdotool xprop import "$python"; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing (dev.sh deps installs it)" >&2; exit 1; }
done
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
fail() { echo "package.sh: $*" >&2; exit 1; }

# The state dpkg keeps of the package: empty or not-installed when it has none.
dpkg_state() { dpkg-query -W -f='${db:Status-Status}' orbisk 2>/dev/null || true; }
case "$(dpkg_state)" in
  "" | not-installed) ;;
  *) fail "orbisk is on this machine already ($(dpkg_state)); purge it first (apt-get purge orbisk)" ;;
esac

work=$(mktemp -d /tmp/orbisk-package-XXXXXX)
# Open to others, as a source tree is: run as root, the fault tests start the
# program as the user nobody, who must reach the built binary.
chmod 755 "$work"
xvfb_pid=""
wm_pid=""
installed=0
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ "$installed" = 1 ]; then
    as_root dpkg --purge orbisk >/dev/null 2>&1 || true
  fi
  if [ "$keep" = 1 ]; then echo "package.sh: work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# ---- 1. the build -----------------------------------------------------------
# The tree as committed plus what is changed but not committed, without
# untracked files and build folders: what a clean clone with these changes
# holds. dpkg-buildpackage writes its results beside the tree, in $work/src.
src="$work/src/orbisk"
mkdir -p "$src"
snapshot=$(git -C "$root" stash create 2>/dev/null || true)
git -C "$root" archive "${snapshot:-HEAD}" | tar -x -C "$src"
echo "== package: dpkg-buildpackage -us -uc -b (log in $work/build.log)"
# All cores, unless DEB_BUILD_OPTIONS names its own parallel=N.
options=${DEB_BUILD_OPTIONS:-}
case " $options " in *" parallel="*) ;; *) options="parallel=$(nproc 2>/dev/null || echo 2) $options" ;; esac
if ! (cd "$src" && DEB_BUILD_OPTIONS="$options" dpkg-buildpackage -us -uc -b) \
    >"$work/build.log" 2>&1; then
  tail -n 60 "$work/build.log" >&2
  fail "dpkg-buildpackage failed"
fi
grep -E '^[0-9]+% tests passed' "$work/build.log" || fail "dh_auto_test ran no test suite"
version=$(cd "$src" && dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
deb="$work/src/orbisk_${version}_${arch}.deb"
changes="$work/src/orbisk_${version}_${arch}.changes"
[ -f "$deb" ] || fail "no $deb after the build"
echo "== package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb -I "$deb" | sed -n 's/^ \(Installed-Size\|Depends\|Section\|Version\):/  \1:/p'

# ---- 2. lintian -------------------------------------------------------------
echo "== package: lintian"
# Warnings and errors fail; informational tags are shown for the record.
status=0
lintian --display-info --fail-on error,warning "$changes" >"$work/lintian.txt" 2>&1 || status=$?
# (lintian's word about root ends without a line break.)
sed 's/running with root privileges is not recommended!//g' "$work/lintian.txt" | grep . ||
  echo "  (lintian: nothing to report)"
[ "$status" -eq 0 ] || fail "lintian found errors or warnings (status $status)"

# ---- 3. install and validate ------------------------------------------------
# Every path of the system before the install, to find what is left after the
# purge. The package manager's own records and caches, the logs and the
# keymaps the X server compiles are not the package's.
snapshot_paths() {
  find /etc /usr /var /opt /srv -xdev \
    \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/cache -o -path /var/log \
       -o -path /var/tmp -o -path /var/backups -o -path /var/lib/xkb \) -prune -o -print 2>/dev/null | sort
}
snapshot_paths >"$work/before.txt"

echo "== package: apt-get install ./$(basename "$deb")"
installed=1
(cd "$work/src" && as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  "./$(basename "$deb")") >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "apt-get install failed"; }
dpkg -L orbisk | sort >"$work/files.txt"

desktop=/usr/share/applications/com.velmora.Orbisk.desktop
metainfo=/usr/share/metainfo/com.velmora.Orbisk.metainfo.xml
for f in /usr/games/orbisk "$desktop" "$metainfo" /usr/share/man/man6/orbisk.6.gz \
         /usr/share/doc/orbisk/copyright /usr/share/doc/orbisk/changelog.gz; do
  grep -qx "$f" "$work/files.txt" || fail "the package lacks $f"
done
grep -q '^/usr/share/icons/hicolor/[0-9]*x[0-9]*/apps/orbisk.png$' "$work/files.txt" || fail "the package lacks the icons"
# Every language's catalogue where Debian keeps them, and its manual page summary.
for lang in $(grep -v '^#' "$root/po/LINGUAS"); do
  grep -qx "/usr/share/locale/$lang/LC_MESSAGES/orbisk.mo" "$work/files.txt" || fail "the package lacks the $lang catalogue"
  grep -qx "/usr/share/man/$lang/man6/orbisk.6.gz" "$work/files.txt" || fail "the package lacks the $lang manual page"
done
# The installed game speaks German from the installed catalogue.
said=$(env -u DISPLAY -u WAYLAND_DISPLAY LANG=C.UTF-8 LANGUAGE=de /usr/games/orbisk --bogus 2>&1 || true)
case $said in *"unbekannte Option"*) ;; *) fail "LANGUAGE=de orbisk does not answer in German: $said" ;; esac
if grep -q '^/usr/bin/' "$work/files.txt"; then fail "a game belongs in /usr/games, not /usr/bin"; fi
echo "== package: desktop-file-validate and appstreamcli validate on the installed files"
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate: $metainfo"

# One version everywhere: the package, the program and the AppStream release.
said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR /usr/games/orbisk --version)
[ "$said" = "orbisk $version" ] || fail "orbisk --version says '$said', the package is $version"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream file has no release $version"

# ---- 4. started from the desktop entry --------------------------------------
echo "== package: the installed game from its desktop entry under Xvfb"
. "$root/tests/window/xserver.inc"
start_x_session
user="$work/user"
mkdir -p "$user/home" "$user/config" "$user/run"
chmod 700 "$user/run"
HOME="$user/home" XDG_CONFIG_HOME="$user/config" XDG_RUNTIME_DIR="$user/run" \
  "$python" "$here/desktop_start.py" "$desktop" /usr/games/orbisk "$work" ||
  fail "the game started from its desktop entry did not reach the menu (screenshots in $work/shots)"
kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true
wait "$wm_pid" "$xvfb_pid" 2>/dev/null || true
wm_pid=""
xvfb_pid=""

# ---- 5. remove, purge, nothing left -----------------------------------------
echo "== package: apt-get remove, then dpkg --purge"
as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q orbisk >"$work/remove.log" 2>&1 ||
  { cat "$work/remove.log" >&2; fail "apt-get remove failed"; }
[ ! -e /usr/games/orbisk ] || fail "/usr/games/orbisk is still there after the removal"
# The package has no configuration files, so the removal leaves nothing for
# the purge; the purge goes through dpkg, as apt no longer knows a package
# that came from a file once it is removed.
as_root dpkg --purge orbisk >>"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "dpkg --purge failed"; }
installed=0
case "$(dpkg_state)" in
  "" | not-installed) ;;
  *) fail "dpkg still keeps orbisk after the purge: $(dpkg_state)" ;;
esac
left=$(ls /var/lib/dpkg/info/orbisk.* /var/lib/dpkg/info/orbisk:* 2>/dev/null || true)
[ -z "$left" ] || fail "dpkg's records of orbisk are left: $left"
while read -r path; do
  if [ -e "$path" ] && [ ! -d "$path" ]; then fail "left after the purge: $path"; fi
done <"$work/files.txt"
# Paths that came and stayed, unless another package owns them (this machine
# may install other packages meanwhile). The desktop's caches (icon theme,
# desktop database), rebuilt by their own packages' triggers, are not ours.
snapshot_paths >"$work/after.txt"
comm -13 "$work/before.txt" "$work/after.txt" | grep -v -e '/icon-theme\.cache$' -e '^/usr/share/applications/mimeinfo\.cache$' \
  >"$work/new.txt" || true
leftovers=()
while read -r path; do
  [ -n "$path" ] || continue
  dpkg -S "$path" >/dev/null 2>&1 || leftovers+=("$path")
done <"$work/new.txt"
[ ${#leftovers[@]} -eq 0 ] || fail "left outside the user's folders after the purge: ${leftovers[*]}"
echo "== package: passed"
