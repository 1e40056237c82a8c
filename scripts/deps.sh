#!/usr/bin/env bash
# Installs the Debian 12 packages a step needs, when they are missing. Usage: scripts/deps.sh build|test|demo|ci
set -euo pipefail

build=(build-essential cmake ninja-build pkg-config g++ lld qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite
       libgl-dev libgtest-dev libgmock-dev googletest libbenchmark-dev libarchive-dev libmodbus-dev libqrencode-dev
       libfreexl-dev libcups2-dev libsqlite3-dev qt6-translations-l10n libqt6sql6-odbc libxlsxwriter-dev
       qt6-speech-dev qt6-declarative-dev qt6-speech-flite-plugin qt6-speech-speechd-plugin speech-dispatcher
       libpinyin15-dev libpinyin-data libicu-dev libfontconfig-dev)
test=(7zip p7zip-full libarchive-tools zbar-tools python3-qrcode sqlite3 xauth python3-pymodbus python3-serial
      python3-serial-asyncio socat python3-openpyxl python3-xlwt poppler-utils dbus-daemon python3-dbus python3-gi
      fonts-wqy-microhei xvfb x11-utils xdotool openbox xfwm4)
demo=(xvfb xauth imagemagick fonts-wqy-microhei trayer x11-utils)
# CI runs the window tests a second time with the Chinese font of a Chinese desktop.
ci=(clang-16 libclang-rt-16-dev fonts-noto-cjk)

wanted=()
for step in "$@"; do
    case "$step" in
        build) wanted+=("${build[@]}") ;;
        test) wanted+=("${build[@]}" "${test[@]}") ;;
        demo) wanted+=("${build[@]}" "${demo[@]}") ;;
        ci) wanted+=("${build[@]}" "${test[@]}" "${ci[@]}") ;;
        *) echo "unknown step: $step" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
