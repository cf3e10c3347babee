#!/bin/bash
# Release artefacts from a clean tree, the same bytes on every machine that builds the same
# commit: build/release/kelvora.exe, kelvora-<version>-win64.zip, the per-user installer
# kelvora-<version>-setup.exe and SHA256SUMS listing the three.
#
#   bash scripts/package.sh                        build the artefacts of this tree
#   bash scripts/package.sh --sign CERT.pfx [--timestamp URL]
#                                                  the same, signed with Authenticode: kelvora.exe
#                                                  before it is packed, the uninstaller inside
#                                                  the installer, the installer; the password of
#                                                  CERT.pfx, if it has one, in the environment
#                                                  variable KELVORA_SIGN_PASSWORD
#   bash scripts/package.sh --check-reproducible   build this commit twice, in two fresh clones
#                                                  in different folders, and compare the bytes
#   bash scripts/package.sh --check-signed DIR...  build this commit unsigned in a fresh clone
#                                                  and compare each folder's published (signed)
#                                                  artefacts with it, signatures taken out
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

usage() {
    sed -n '5,17s/^# \{0,1\}//p' "$0" >&2
    exit 2
}
mode=build sign_pfx='' timestamp='' published=()
while [ $# -gt 0 ]; do
    case $1 in
    --sign)
        [ $# -ge 2 ] || usage
        sign_pfx=$(realpath "$2")
        shift 2
        ;;
    --timestamp)
        [ $# -ge 2 ] || usage
        timestamp=$2
        shift 2
        ;;
    --check-reproducible)
        mode=reproducible
        shift
        ;;
    --check-signed)
        mode=signed
        shift
        [ $# -ge 1 ] || usage
        for folder in "$@"; do
            published+=("$(realpath "$folder")")
        done
        shift $#
        ;;
    *) usage ;;
    esac
done
if [ -n "$timestamp" ] && [ -z "$sign_pfx" ]; then
    echo "package.sh: --timestamp goes with --sign" >&2
    exit 2
fi
if [ -n "$sign_pfx" ]; then
    if [ "$mode" != build ]; then
        echo "package.sh: --sign builds a release; it checks nothing" >&2
        exit 2
    fi
    if [ ! -r "$sign_pfx" ]; then
        echo "package.sh: cannot read $sign_pfx" >&2
        exit 1
    fi
fi

# A clone of this commit in a new folder; uncommitted changes are not part of it.
fresh_clone() { # folder
    local commit
    commit=$(git rev-parse HEAD)
    if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
        echo "package.sh: uncommitted changes are not part of the check; it builds $commit" >&2
    fi
    git clone -q --no-hardlinks "$root" "$1"
    git -C "$1" checkout -q --detach "$commit"
}

if [ "$mode" = signed ]; then
    scripts/install-dependencies.sh
    work=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-signed.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    fresh_clone "$work/clone"
    echo "== the unsigned build of $(git rev-parse --short HEAD) in $work/clone"
    (cd "$work/clone" && bash scripts/package.sh >/dev/null)
    reference=$work/clone/build/release
    # The uninstaller that the unsigned installer writes when it installs; a signed installer
    # packs it whole, signed.
    (cd "$work/clone" && makensis -V1 -DVERSION="$version" -DSTAGE="$reference/stage" \
        -DOUTFILE="$work/exported-setup.exe" -DEXPORT_UNINSTALLER="$reference/uninstall.exe" \
        packaging/kelvora.nsi >/dev/null)
    epoch=$(git -C "$work/clone" log -1 --format=%ct)
    status=0
    for folder in "${published[@]}"; do
        echo "== $folder"
        mkdir "$work/scratch"
        python3 "$work/clone/scripts/release.py" check-signed "$folder" "$reference" \
            "$version" "$epoch" "$work/clone/packaging/kelvora.nsi" "$work/scratch" || status=1
        rm -rf "$work/scratch"
    done
    exit $status
fi

if [ "$mode" = reproducible ]; then
    scripts/install-dependencies.sh
    work=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-reproducible.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    # Two folders of different names and depths, two time zones, two umasks, two locales: none
    # of them may show in the artefacts. The second build also starts later.
    clones=("$work/a" "$work/second/clone-b")
    zones=(UTC Pacific/Auckland)
    masks=(022 077)
    locales=(C C.UTF-8)
    for i in 0 1; do
        fresh_clone "${clones[$i]}"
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
if [ -n "$sign_pfx" ]; then
    export KELVORA_SIGN_PFX=$sign_pfx KELVORA_SIGN_TIMESTAMP=$timestamp
    bash scripts/sign-file.sh "$stage/kelvora.exe"
fi
chmod 0644 "$stage"/*
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*
cp -p "$stage/kelvora.exe" "$release/kelvora.exe"

read -r -a names <<<"$(artefact_names "$version")"
zip=$release/${names[1]}
setup=$release/${names[2]}
python3 scripts/release.py zip "$zip" "$stage" "$SOURCE_DATE_EPOCH"
signing=()
[ -n "$sign_pfx" ] && signing=(-DSIGN_SCRIPT="$root/scripts/sign-file.sh")
makensis -V2 -DVERSION="$version" -DSTAGE="$root/$stage" -DOUTFILE="$root/$setup" \
    "${signing[@]}" packaging/kelvora.nsi
(cd "$release" && sha256sum "${names[@]}" >SHA256SUMS)
for name in "${names[@]}" SHA256SUMS; do
    echo "$release/$name"
done
