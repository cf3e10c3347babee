#!/bin/bash
# Builds kelvora.exe and runs it under Wine against simulated monitors. Without a display it
# starts a headless X server.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-dependencies.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target kelvora simulator_dxva2 windows_probe

. scripts/wine-session.sh
trap stop_session EXIT
start_display
install_simulator "$root/build/mingw/simulator/dxva2.dll"
export KELVORA_SIM_SCENARIO=${KELVORA_SIM_SCENARIO:-$root/simulator/scenarios/demo.txt}
export KELVORA_SIM_STATE=${KELVORA_SIM_STATE:-$root/build/demo-monitors.state}
export KELVORA_SIM_LOG=${KELVORA_SIM_LOG:-$root/build/demo-ddcci.log}
start_wineserver
echo "Kelvora runs in the notification area of display $DISPLAY (simulated DDC/CI log: $KELVORA_SIM_LOG)."
echo "Quit it from the panel's File menu, or press Ctrl+C here."
if [ -z "$KELVORA_XVFB_PID" ]; then
    "$WINE" "$root/build/mingw/src/app/kelvora.exe" "$@"
    exit
fi
# Nobody sees this X server: show the panel once, as a tray-icon press does, and keep a picture.
"$WINE" "$root/build/mingw/src/app/kelvora.exe" "$@" &
kelvora=$!
shot=build/run/panel.png
if rect=$("$WINE" "$root/build/mingw/tests/installer/windows_probe.exe" show-panel 120 </dev/null) &&
    read -r left top width height <<<"${rect//$'\r'/}" && mkdir -p "$(dirname "$shot")" &&
    import -display "$DISPLAY" -window root -crop "${width}x${height}+${left}+${top}" +repage "$shot"; then
    echo "Saved a screenshot of the panel to $root/$shot"
else
    echo "No screenshot: the panel did not show." >&2
fi
wait "$kelvora"
