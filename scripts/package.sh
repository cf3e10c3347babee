#!/bin/bash
# Release artefacts from a clean tree: build/release/kelvora-<version>-win64.zip and the
# per-user installer build/release/kelvora-<version>-setup.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-dependencies.sh
version=$(sed -n 's/^project(Kelvora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ -z "$version" ]; then
    echo "package.sh: no version in CMakeLists.txt" >&2
    exit 1
fi

release=build/release
cmake -S . -B "$release" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DKELVORA_TESTS=OFF >/dev/null
cmake --build "$release" -j2 --target kelvora

stage=$release/stage
rm -rf "$stage" && mkdir -p "$stage"
cp "$release/src/app/kelvora.exe" resources/KelvoraReadme.html LICENSE "$stage/"
x86_64-w64-mingw32-strip "$stage/kelvora.exe"

zip=$release/kelvora-$version-win64.zip
setup=$release/kelvora-$version-setup.exe
rm -f "$zip" "$setup"
(cd "$stage" && zip -q -X "$root/$zip" kelvora.exe KelvoraReadme.html LICENSE)
makensis -V2 -DVERSION="$version" -DSTAGE="$root/$stage" -DOUTFILE="$root/$setup" \
    packaging/kelvora.nsi
echo "$zip"
echo "$setup"
