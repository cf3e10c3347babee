#!/bin/bash
# Release artefacts from a clean tree, the same bytes on every machine that builds the same
# commit: build/release/kelvora.exe, kelvora-<version>-win64.zip, the per-user installer
# kelvora-<version>-setup.exe and SHA256SUMS listing the three.
#
#   bash scripts/package.sh                        build the artefacts of this tree
#   bash scripts/package.sh --check-reproducible   build this commit twice, in two fresh clones
#                                                  in different folders, and compare the bytes
#
# Every time that ends up in an artefact is the commit's (SOURCE_DATE_EPOCH, unless already set).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

artefact_names() { # version
    echo "kelvora.exe kelvora-$1-win64.zip kelvora-$1-setup.exe"
}

version=$(sed -n 's/^project(Kelvora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ -z "$version" ]; then
    echo "package.sh: no version in CMakeLists.txt" >&2
    exit 1
fi

if [ "${1:-}" = --check-reproducible ]; then
    scripts/install-dependencies.sh
    commit=$(git rev-parse HEAD)
    if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
        echo "package.sh: uncommitted changes are not part of the check; it builds $commit"
    fi
    work=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-reproducible.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    # Two folders of different names and depths, two time zones, two umasks, two locales: none
    # of them may show in the artefacts. The second build also starts later.
    clones=("$work/a" "$work/second/clone-b")
    zones=(UTC Pacific/Auckland)
    masks=(022 077)
    locales=(C C.UTF-8)
    for i in 0 1; do
        git clone -q --no-hardlinks "$root" "${clones[$i]}"
        git -C "${clones[$i]}" checkout -q --detach "$commit"
        echo "== build $((i + 1)) of 2 in ${clones[$i]}"
        (umask "${masks[$i]}" && cd "${clones[$i]}" &&
            TZ=${zones[$i]} LC_ALL=${locales[$i]} bash scripts/package.sh >/dev/null)
    done
    names=($(artefact_names "$version"))
    differ=()
    for name in "${names[@]}"; do
        cmp -s "${clones[0]}/build/release/$name" "${clones[1]}/build/release/$name" ||
            differ+=("$name")
    done
    if [ ${#differ[@]} -eq 0 ]; then
        echo "reproducible: ${#names[@]} of ${#names[@]} artefacts identical"
        cat "${clones[0]}/build/release/SHA256SUMS"
        exit 0
    fi
    echo "reproducible: $((${#names[@]} - ${#differ[@]})) of ${#names[@]} artefacts identical;" \
        "differ: ${differ[*]}"
    if [ -n "${KEEP_REPRODUCIBLE_CHECK:-}" ]; then
        trap - EXIT
        echo "both builds kept in $work"
    fi
    exit 1
fi

scripts/install-dependencies.sh
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    if ! SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null); then
        echo "package.sh: not a Git checkout; set SOURCE_DATE_EPOCH to the release's time" >&2
        exit 1
    fi
fi
export SOURCE_DATE_EPOCH

release=build/release
rm -rf "$release"
# The MinGW build itself leaves out the link time and this machine's folders (CMakeLists.txt).
cmake -S . -B "$release" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DKELVORA_TESTS=OFF >/dev/null
cmake --build "$release" -j2 --target kelvora

# Staged files carry the commit's time and plain permissions: the zip and the installer store
# both.
stage=$release/stage
mkdir -p "$stage"
cp "$release/src/app/kelvora.exe" resources/KelvoraReadme.html LICENSE "$stage/"
chmod 0644 "$stage"/*
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*
cp -p "$stage/kelvora.exe" "$release/kelvora.exe"

read -r -a names <<<"$(artefact_names "$version")"
zip=$release/${names[1]}
setup=$release/${names[2]}
# Entries in a fixed order with the commit's time in UTC, no extra fields, the same attributes
# on every machine.
python3 - "$zip" "$stage" "$SOURCE_DATE_EPOCH" <<'EOF'
import pathlib, sys, time, zipfile
target, stage, epoch = sys.argv[1], pathlib.Path(sys.argv[2]), int(sys.argv[3])
stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip cannot store times before 1980
with zipfile.ZipFile(target, "w") as archive:
    for name in ("kelvora.exe", "KelvoraReadme.html", "LICENSE"):
        entry = zipfile.ZipInfo(name, date_time=stamp)
        entry.create_system = 0  # MS-DOS: attributes below, not Unix permissions
        entry.external_attr = 0x20  # "archive", as Windows itself writes
        entry.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(entry, (stage / name).read_bytes(), compresslevel=9)
EOF
makensis -V2 -DVERSION="$version" -DSTAGE="$root/$stage" -DOUTFILE="$root/$setup" \
    packaging/kelvora.nsi
(cd "$release" && sha256sum "${names[@]}" >SHA256SUMS)
for name in "${names[@]}" SHA256SUMS; do
    echo "$release/$name"
done
