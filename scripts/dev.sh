#!/usr/bin/env bash
# Developer entry point.
#   dev.sh play    install what is missing, build, start the game (foreground)
#   dev.sh test    install what is missing, build, run every test suite:
#                  plain, AddressSanitizer + UBSan, ThreadSanitizer, fuzz, real window,
#                  the Debian package (built, linted, installed, played, purged)
#   dev.sh deps    only install what is missing
#   dev.sh build   only build the plain configuration
#   dev.sh measure build, then measure the whole program against its budgets
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libx11-dev libgif-dev libturbojpeg0-dev libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libopenmpt-dev
  xvfb xdotool x11-utils openbox imagemagick sox gtkballs
  python3-pil python3-numpy fonts-dejavu-core xfonts-base
  dpkg-dev debhelper lintian desktop-file-utils appstream gettext
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    echo "dev.sh: need root (or sudo) to install: ${missing[*]}" >&2; exit 1; fi
}

deps() {
  missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "dev.sh: installing ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

configure_build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_ctest() { # dir, extra ctest args...
  local dir=$1; shift
  # A configuration that built no tests (or a label that matches none) is a failure, not a pass.
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" "$@"
}

# Every option a build relies on is named, so that a folder configured earlier for something else
# (dev.sh play builds without tests) is brought back to what the suite needs.
plain_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBISK_TESTS=ON -DORBISK_BENCH=ON
  -DORBISK_ASAN=OFF -DORBISK_TSAN=OFF -DORBISK_FUZZ=OFF)

fuzz_runs() {
  local secs=${FUZZ_SECONDS:-20}
  configure_build build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DORBISK_FUZZ=ON -DORBISK_TESTS=OFF -DORBISK_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
  shopt -s nullglob
  for f in build-fuzz/fuzz/*/fuzz_*; do
    [ -x "$f" ] || continue
    local name corpus
    name=$(basename "$f")
    corpus=$(mktemp -d)
    for seeds in fuzz/*/corpus/"$name"; do cp -r "$seeds"/. "$corpus"/ 2>/dev/null || true; done
    echo "== fuzz $name for ${secs}s"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$f" -max_total_time="$secs" -rss_limit_mb=2048 \
      -max_len=65536 "$corpus" 2>&1 | tail -n 3
    rm -rf "$corpus"
  done
}

window_tests() {
  shopt -s nullglob
  for t in tests/window/*.sh; do
    echo "== real-window test $t"
    bash "$t" "$root/build" --tsan "$root/build-tsan" --asan "$root/build-asan"
  done
}

cmd=${1:-}
case "$cmd" in
  deps) deps ;;
  build) deps; configure_build build "${plain_options[@]}" ;;
  measure)
    deps
    configure_build build "${plain_options[@]}"
    bash bench/whole/measure.sh build
    ;;
  play)
    deps
    configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBISK_TESTS=OFF -DORBISK_BENCH=OFF
    exec ./build/orbisk
    ;;
  test)
    deps
    echo "== plain build"
    configure_build build "${plain_options[@]}"
    summary=$(mktemp)
    run_ctest build | tee "$summary"
    total=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$summary" | tail -n 1)
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
    configure_build build-asan -DCMAKE_BUILD_TYPE=Debug -DORBISK_TESTS=ON -DORBISK_BENCH=OFF \
      -DORBISK_ASAN=ON -DORBISK_TSAN=OFF -DORBISK_FUZZ=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_ctest build-asan
    echo "== ThreadSanitizer"
    configure_build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBISK_TESTS=ON -DORBISK_BENCH=OFF \
      -DORBISK_ASAN=OFF -DORBISK_TSAN=ON -DORBISK_FUZZ=OFF
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp \
      run_ctest build-tsan -L thread
    echo "== fuzz"
    fuzz_runs
    window_tests
    echo "== Debian package"
    bash tests/package/package.sh
    echo "all suites passed"
    echo "tests: ${total:-0} passed, 0 failed"
    ;;
  *) echo "usage: $0 play|test|deps|build|measure" >&2; exit 2 ;;
esac
