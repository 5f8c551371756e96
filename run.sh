#!/usr/bin/env bash
# Installs what is missing, builds, and starts the monitor.
#   ./run.sh              build, prepare the sample, start build/bin/zrmon
#   ./run.sh test         build warning-free, run every test, then the sanitizer build
#   ./run.sh bench ARGS   build, then run every benchmark binary with ARGS
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)

PACKAGES=(
  build-essential cmake ninja-build
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libgl-dev
  bison tshark xvfb xauth tzdata libbenchmark-dev dbus-daemon x11-utils
  qtkeychain-qt6-dev python3 fonts-dejavu-core
  clang libclang-rt-14-dev qt6-httpserver-dev qt6-websockets-dev
)

install_packages() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "run.sh: missing packages: ${missing[*]}" >&2
    echo "run.sh: no apt-get here; install them with the system's package manager and run again." >&2
    exit 1
  fi
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "run.sh: missing packages: ${missing[*]}; run as root or install sudo." >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "run.sh: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  echo "wireshark-common wireshark-common/install-setuid boolean false" | "${sudo[@]}" debconf-set-selections
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure DIR [cmake options...]: only when DIR has no cache yet
configure() {
  local dir=$1; shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  fi
}

build_main() {
  configure build
  cmake --build build
}

# Per-user store file of a Config store name (same rule as cfgstore).
store_file() {
  local base=${XDG_CONFIG_HOME:-}
  case "$base" in /*) ;; *) base="$HOME/.config" ;; esac
  echo "$base/zr/$1.conf"
}

prepare_stores() {
  local sample="$ROOT/build/bin/samples/sample.dat"
  local sampledir="$ROOT/build/bin/samples/"
  local zr zrmon
  zr=$(store_file zr)
  zrmon=$(store_file zrmon)
  mkdir -p "$(dirname "$zr")"
  chmod 700 "$(dirname "$zr")"
  # The sample's link groups, when the user has none.
  if ! grep -qE '^\[group[0-3]\]' "$zr" 2>/dev/null; then
    { [ -s "$zr" ] && echo; cat "$ROOT/build/bin/samples/zr-sample.conf"; } >> "$zr"
    chmod 600 "$zr"
    echo "run.sh: added the sample's link groups to $zr"
  fi
  # The sample as the newest recent file, the row colours when the user has none, and
  # the sample's folder as the last directory.
  local stores=(/usr/bin/python3 "$ROOT/samples/prepare_stores.py")
  "${stores[@]}" recent "$zrmon" "$sample"
  "${stores[@]}" colours "$zrmon" "$ROOT/build/bin/samples/zrrgbm.conf"
  "${stores[@]}" lastdir "$zr" "$sampledir"
}

install_packages

case "${1:-}" in
  test)
    configure build -DZR_WERROR=ON
    # a build/ made by a plain ./run.sh gets warnings as errors switched on
    grep -q '^ZR_WERROR:BOOL=ON$' build/CMakeCache.txt || cmake -S "$ROOT" -B build -DZR_WERROR=ON
    cmake --build build
    ctest --test-dir build --output-on-failure -j"$(nproc)"
    configure build-asan -DZR_SANITIZE=ON -DZR_WERROR=ON
    cmake --build build-asan
    ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -L sanitize
    # the engine's libFuzzer targets: clang, bounded time each, run side by side
    configure build-fuzz -DZR_FUZZ=ON -DZR_WERROR=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    cmake --build build-fuzz
    ctest --test-dir build-fuzz -L fuzz --output-on-failure -j"$(nproc)"
    ;;
  bench)
    shift
    build_main
    for b in build/bench/*; do
      [ -x "$b" ] && [ -f "$b" ] || continue
      echo "== $b"
      "$b" "$@"
    done
    ;;
  "")
    build_main
    if [ -x build/bin/zrmon ]; then
      prepare_stores
      exec build/bin/zrmon
    fi
    echo "Sample trace: $ROOT/build/bin/samples/sample.dat"
    build/bin/tracegen info build/bin/samples/sample.dat
    ;;
  *)
    echo "usage: ./run.sh [test | bench ARGS...]" >&2
    exit 2
    ;;
esac
