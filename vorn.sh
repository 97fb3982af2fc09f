#!/usr/bin/env bash
# Builds VORN and runs it (`./vorn.sh run [args]`) or its tests (`./vorn.sh test`).
# Installs what the build needs from Debian's packages when it is missing;
# `./vorn.sh deps` only installs it (the benchmark uses that).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config
          qt6-base-dev qt6-webengine-dev libqt6sql6-sqlite libqt6sql6-odbc
          qtkeychain-qt6-dev libsodium-dev libgl-dev libgumbo-dev
          unixodbc unixodbc-dev odbcinst libsqliteodbc sqlite3 libsqlite3-dev
          chromium nodejs tango-icon-theme dbus gnome-keyring ccache
          python3-aiosmtpd msmtp-mta xvfb openbox
          # The tests run in several locales.
          locales-all
          # Debian's npm conflicts with a nodejs that brings its own npm.
          $(command -v npm >/dev/null || echo npm))

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

BUILD_DIR=${VORN_BUILD_DIR:-build}
JOBS=$(nproc)

# Builds the targets given, or everything.
build() {
    # Without debug information the build and its links take a third less time.
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD_DIR" -j "$JOBS" ${1:+--target "$@"}
}

case "${1:-}" in
run)
    shift
    install_missing
    # The program alone: it brings its template, site skeleton and help; the tests wait for `test`.
    build vorn
    exec "$BUILD_DIR/vorn" "$@"
    ;;
test)
    install_missing
    build
    cd "$BUILD_DIR"
    # Two tests a core: the tests spend much of their time waiting, not
    # computing (for the disk to sync the pages they write, for a program).
    ctest --output-on-failure -j "$((JOBS * 2))" --timeout 600
    ;;
deps)
    install_missing
    ;;
*)
    echo "usage: $0 run [program arguments] | test | deps" >&2
    exit 2
    ;;
esac
