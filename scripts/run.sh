#!/bin/bash
# Builds kelvora.exe and runs it under Wine against simulated monitors. Without a display it
# starts a headless X server.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-dependencies.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target kelvora simulator_dxva2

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
"$WINE" "$root/build/mingw/src/app/kelvora.exe" "$@"
