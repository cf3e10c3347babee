#!/bin/bash
# Runs the end-to-end test program under Wine and, beside it, takes the screenshots it asks
# for: the program writes <name>.request holding a screen rectangle ("left top width height")
# into the screenshot folder and waits for <name>.png.
set -u
program=$1
work=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
shots=$work/screenshots
mkdir -p "$shots"
rm -f "$shots"/*.request

capture() {
    local request
    for request in "$shots"/*.request; do
        [ -e "$request" ] || continue
        local left top width height name
        read -r left top width height <"$request" || continue
        name=${request%.request}
        import -display "$DISPLAY" -window root -crop "${width}x${height}+${left}+${top}" +repage \
            "$name.tmp.png" 2>/dev/null && mv "$name.tmp.png" "$name.png"
        rm -f "$request"
    done
}

if [ -n "${DISPLAY:-}" ] && command -v import >/dev/null; then
    export KELVORA_E2E_SCREENSHOTS=$shots
fi
"$here/../../scripts/wine-run.sh" "$program" "$@" &
tests=$!
while kill -0 "$tests" 2>/dev/null; do
    [ -n "${KELVORA_E2E_SCREENSHOTS:-}" ] && capture
    sleep 0.1
done
wait "$tests"
