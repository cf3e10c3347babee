#!/bin/bash
# The long soak run: the end-to-end soak test with 1000 /save and /load runs of kelvora.exe (a
# second instance beside a resident one) against simulated monitors that fail reads and writes at
# random. KELVORA_SOAK_RUNS sets the number of runs, KELVORA_SOAK_SEED replays a seed,
# KELVORA_BUILD the build folder of the Windows target (default build/mingw).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-dependencies.sh
build=${KELVORA_BUILD:-build/mingw}
case $build in /*) ;; *) build=$root/$build ;; esac
export KELVORA_SOAK_RUNS=${KELVORA_SOAK_RUNS:-1000}

cmake --preset mingw -B "$build" >/dev/null
cmake --build "$build" --target kelvora simulator_dxva2 e2e_tests e2e_document_opener

. scripts/wine-session.sh
trap stop_session EXIT
start_three_screens
install_simulator "$build/simulator/dxva2.dll"
start_own_wineserver soak

export KELVORA_EXE=$build/src/app/kelvora.exe
export KELVORA_E2E_OPENER=$build/tests/e2e/e2e_document_opener.exe
export KELVORA_E2E_DATA=$root/tests/e2e/data
export KELVORA_E2E_WORK=$build/tests/e2e/work
mkdir -p "$KELVORA_E2E_WORK"
output=$build/soak.log
start=$SECONDS
status=0
scripts/wine-run.sh "$build/tests/e2e/e2e_tests.exe" --gtest_filter='Soak.*' 2>&1 |
    tee "$output" || status=$?
[ "$status" -eq 0 ] && grep -q '^\[  PASSED  \] 1 test' "$output" || status=1
seed=$(sed -n 's/.*replay with KELVORA_SOAK_SEED=\([0-9]*\).*/\1/p' "$output" | head -n 1)
if [ "$status" -eq 0 ]; then
    echo "soak: PASSED, $KELVORA_SOAK_RUNS runs in $((SECONDS - start)) s (seed $seed)"
else
    echo "soak: FAILED (seed $seed; replay with KELVORA_SOAK_SEED=$seed bash scripts/soak.sh;" \
        "output in $output)"
fi
exit "$status"
