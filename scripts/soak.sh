#!/bin/bash
# The long soak runs, against simulated monitors that fail reads and writes at random:
#   bash scripts/soak.sh              1000 /save and /load runs of kelvora.exe as a second
#                                     instance beside a resident one (KELVORA_SOAK_RUNS sets them);
#   bash scripts/soak.sh resident N   one resident kelvora.exe through N events of a user and of
#                                     Windows, while monitors vanish, come back and fall silent;
#                                     a stand-in for a window manager confirms the maps of windows,
#                                     so that Wine hides the panel at once, as Windows does.
# KELVORA_SOAK_SEED replays a seed, KELVORA_BUILD names the build folder of the Windows target
# (default build/mingw).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-dependencies.sh
build=${KELVORA_BUILD:-build/mingw}
case $build in /*) ;; *) build=$root/$build ;; esac
export KELVORA_SOAK_RUNS=${KELVORA_SOAK_RUNS:-1000}
mode=save-load
filter='Soak.*'
if [ "${1:-}" = resident ]; then
    mode=resident
    filter='ResidentSoak.*'
    export KELVORA_SOAK_EVENTS=${2:-10000}
    case $KELVORA_SOAK_EVENTS in '' | *[!0-9]*)
        echo "usage: bash scripts/soak.sh [resident <events>]" >&2
        exit 2
        ;;
    esac
elif [ $# -gt 0 ]; then
    echo "usage: bash scripts/soak.sh [resident <events>]" >&2
    exit 2
fi

cmake --preset mingw -B "$build" >/dev/null
cmake --build "$build" --target kelvora simulator_dxva2 e2e_tests e2e_document_opener

. scripts/wine-session.sh
trap stop_session EXIT
start_three_screens
if [ "$mode" = resident ]; then start_wm_state_keeper "$build"; fi
install_simulator "$build/simulator/dxva2.dll"
start_own_wineserver soak

export KELVORA_EXE=$build/src/app/kelvora.exe
export KELVORA_E2E_OPENER=$build/tests/e2e/e2e_document_opener.exe
export KELVORA_E2E_DATA=$root/tests/e2e/data
export KELVORA_E2E_WORK=$build/tests/e2e/work
mkdir -p "$KELVORA_E2E_WORK"
output=$build/soak-$mode.log
start=$SECONDS
status=0
scripts/wine-run.sh "$build/tests/e2e/e2e_tests.exe" --gtest_filter="$filter" 2>&1 |
    tee "$output" || status=$?
[ "$status" -eq 0 ] && grep -q '^\[  PASSED  \] 1 test' "$output" || status=1
seed=$(sed -n 's/.*replay with KELVORA_SOAK_SEED=\([0-9]*\).*/\1/p' "$output" | head -n 1)
if [ "$mode" = resident ]; then
    summary=$(tr -d '\r' <"$output" | grep '^resident soak: .* events, ' | tail -n 1)
    echo "seed $seed (replay with KELVORA_SOAK_SEED=$seed bash scripts/soak.sh resident" \
        "$KELVORA_SOAK_EVENTS), $((SECONDS - start)) s, output in $output"
    echo "${summary:-resident soak: $KELVORA_SOAK_EVENTS events, did not finish (see $output)}"
elif [ "$status" -eq 0 ]; then
    echo "soak: PASSED, $KELVORA_SOAK_RUNS runs in $((SECONDS - start)) s (seed $seed)"
else
    echo "soak: FAILED (seed $seed; replay with KELVORA_SOAK_SEED=$seed bash scripts/soak.sh;" \
        "output in $output)"
fi
exit "$status"
