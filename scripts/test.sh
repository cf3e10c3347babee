#!/bin/bash
# Builds both targets and runs every test: the portable core's unit tests natively (ASan and
# UBSan) and cross-built under Wine, bounded fuzz runs, and the end-to-end tests of the real
# kelvora.exe under Wine in a headless X server against simulated monitors. kelvora.exe is also
# built with clang and -pedantic-errors, as a second compiler, and the release files of the
# current commit are built twice and compared.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-dependencies.sh

# mingw-clang builds kelvora.exe alone with a second compiler, to keep the code standard C++.
for preset in linux mingw mingw-clang fuzz; do
    echo "== build: $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
done

echo "== release: built twice from this commit, compared byte for byte"
bash scripts/package.sh --check-reproducible

. scripts/wine-session.sh
trap stop_session EXIT
start_three_screens
install_simulator "$root/build/mingw/simulator/dxva2.dll"
start_wineserver

# One CTest run over the three builds, so that its summary is the last thing printed.
mkdir -p build/all
cat >build/all/CTestTestfile.cmake <<EOT
subdirs("$root/build/linux" "$root/build/mingw" "$root/build/fuzz")
EOT
ctest --test-dir build/all --output-on-failure -j2 --timeout 900
