#!/bin/bash
# Installs the Debian packages the build and the tests need, and any named as arguments; only
# those that are missing.
set -euo pipefail
packages=(
    cmake ninja-build g++ clang lld libclang-rt-14-dev clang-format
    googletest libgtest-dev libgmock-dev
    g++-mingw-w64-x86-64-posix wine64
    xvfb xauth libx11-dev imagemagick fonts-symbola fonts-dejavu-core
    nsis zip osslsigncode openssl
    "$@"
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
fi
