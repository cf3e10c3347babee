#!/bin/bash
# Builds both targets and runs every test: the portable core's unit tests natively (ASan and
# UBSan) and cross-built under Wine, bounded fuzz runs, and the end-to-end tests of the real
# kelvora.exe under Wine in a headless X server against simulated monitors.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-dependencies.sh

for preset in linux mingw fuzz; do
    echo "== build: $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
done

. scripts/wine-session.sh
trap stop_session EXIT
# Three screens in Xinerama: Wine then reports three monitors (all at 0,0, overlapping), enough
# for the end-to-end tests that change every monitor at once; the first screen is the primary.
XVFB_EXTRA=(+xinerama -extension RANDR)
KELVORA_FORCE_XVFB=1 start_display 1920x1080x24 1280x1024x24 1600x900x24
install_simulator "$root/build/mingw/simulator/dxva2.dll"
start_wineserver

# One CTest run over the three builds, so that its summary is the last thing printed.
mkdir -p build/all
cat >build/all/CTestTestfile.cmake <<EOT
subdirs("$root/build/linux" "$root/build/mingw" "$root/build/fuzz")
EOT
ctest --test-dir build/all --output-on-failure -j2 --timeout 900
