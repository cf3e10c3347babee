#!/bin/sh
# Runs a Windows program of the build under Wine, in the project's private prefix.
# Used by CTest as the emulator of the cross build.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
exec "$WINE" "$@"
