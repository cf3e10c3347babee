#!/bin/bash
# Prints the benchmark figures as markdown on standard output (build output goes to standard
# error), ready for the README; bench/RESULTS.md keeps the last ones:
#   bash scripts/benchmark.sh | tee bench/RESULTS.md
# 1. profile save and load throughput (Google Benchmark, release build, natively);
# 2. the program's own time beyond the DDC/CI bus and process start, under the simulator's
#    realistic latency, for start-up and for /load and /save as a second instance (under Wine,
#    three screens, three simulated monitors);
# 3. start-up against the number of profiles in the storage folders and of monitors;
# 4. the resident working set beside the window reference's, and the time from a tray press,
#    Win+F3 and a key on a slider to their effect;
# 5. the footprint of kelvora.exe: stripped size, DLL imports, CPU time while idle.
# KELVORA_BENCH_REPETITIONS (default 7) and KELVORA_BENCH_IDLE_SECONDS (default 30) adjust it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
native=$root/build/bench-release
cross=$root/build/mingw
repetitions=${KELVORA_BENCH_REPETITIONS:-7}
idle_seconds=${KELVORA_BENCH_IDLE_SECONDS:-30}

{
    scripts/install-dependencies.sh libbenchmark-dev
    cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORA_TESTS=OFF \
        -DKELVORA_BENCHMARKS=ON >/dev/null
    cmake --build "$native" --target profile_benchmark
    cmake --preset mingw >/dev/null
    cmake --build --preset mingw --target kelvora simulator_dxva2 timing_driver window_reference
} >&2

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "## Benchmarks"
echo
echo "Measured $(date -u +%Y-%m-%d) on $cpu ($(nproc) cores), $(. /etc/os-release && echo "$PRETTY_NAME"),"
echo "$(/usr/lib/wine/wine64 --version) for the Windows figures. Reproduce with"
echo "\`bash scripts/benchmark.sh\`."
echo

# 1. Profiles ---------------------------------------------------------------------------------
echo "### Profile save and load"
echo
echo "Time per profile and bytes per second (wall clock, median of 5 repetitions), release build"
echo "on Linux. *Text* is the format alone in memory; *file* adds the file access, and for a save"
echo "the write of a temporary file beside the profile and its rename over it."
echo
"$native/bench/profile_benchmark" --benchmark_format=csv --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null | awk -F, '
    function time(ns) {
        if (ns < 1000) return sprintf("%.0f ns", ns)
        if (ns < 1e5) return sprintf("%.1f µs", ns / 1e3)
        if (ns < 1e6) return sprintf("%.0f µs", ns / 1e3)
        return sprintf("%.2f ms", ns / 1e6)
    }
    function rate(bytes, ns) {
        r = bytes / ns * 1e9 / 1e6
        return r >= 100 ? sprintf("%.0f MB/s", r) : sprintf("%.1f MB/s", r)
    }
    NR == 1 { for (i = 1; i <= NF; i++) column[$i] = i; next }
    {
        name = $1; gsub(/"/, "", name)
        if (name !~ /_median$/) next
        sub(/_median$/, "", name); split(name, part, "/")
        records = part[2]
        cell[part[1], records] = time($column["real_time"]) ", " \
            rate($column["\"ProfileBytes\""], $column["real_time"])
        size[records] = $column["\"ProfileBytes\""]
        if (!(records in seen)) { seen[records] = 1; order[++n] = records }
    }
    END {
        print "| Records | Profile size | Save: text | Save: file | Load: text | Load: file |"
        print "|---:|---:|---:|---:|---:|---:|"
        for (i = 1; i <= n; i++) {
            r = order[i]
            printf "| %s | %d bytes | %s | %s | %s | %s |\n", r, size[r], cell["WriteText", r],
                cell["SaveFile", r], cell["ReadText", r], cell["LoadFile", r]
        }
    }'
echo

# 2. DDC/CI overhead under Wine ---------------------------------------------------------------
. scripts/wine-session.sh
trap stop_session EXIT
{
    start_three_screens
    install_simulator "$cross/simulator/dxva2.dll"
} >&2
start_own_wineserver benchmark
work=$cross/bench/timing
rm -rf "$work" && mkdir -p "$work"
scenario=$work/three_monitors_realistic.txt
{ echo "latency realistic"; cat tests/e2e/data/three_monitors.txt; } >"$scenario"
driver=$cross/bench/timing_driver.exe
exe=$cross/src/app/kelvora.exe

echo "### DDC/CI overhead"
echo
cat <<EOT
kelvora.exe (MinSizeRel, as shipped) under Wine against three simulated monitors with the
simulator's realistic latency: 40 ms per read, 50 ms per write, 200 ms per save of the
monitor's settings. The simulator ends each pause on time (it sleeps short and yields the
rest) and keeps its call log open, so that its own cost stays out of the figures.

- *Bus* is the number of DDC/CI calls in the simulator's log times their latency.
- *Process start* is the wall time of an instance that discovers the monitors (no bus time),
  finds the instance mutex taken and exits: for \`/load\` and \`/save\`, beside the resident
  instance, as they run; for start-up, with no instance running and the driver holding the
  mutex, as start-up meets it.
- *Window system* is what Wine charges for start-up's windows and tray icon:
  \`window_reference.exe\` builds the same hidden panel with the program's own \`CreatePanel\`,
  adds the same icon, and times only that.
- *Overhead* is wall − bus − process start − window system: the program's own work, against
  the target of at most 5 % of the bus time. One below zero lies within the spread of process
  starts.

Start-up is timed from process creation until Wine's notification area shows the icon (polled
every millisecond by a driver in the same prefix); start-up adds the icon right after its one
pass over the monitors. Each of $repetitions rounds times the window reference, a process start with no
instance running and a start-up, then beside that resident instance a process start, a
\`/save\` and a \`/load\`; each overhead is taken against the figures of its own round. Medians,
the range of the wall times in brackets. Below the table: start-up's steps, placed by the
moment each line of the simulator's log appeared, and start-up's overhead with the window
system's share counted as the program's.

| Run | Wall time | DDC/CI calls | Bus | Process start | Window system | Overhead (of bus) |
|---|---:|---|---:|---:|---:|---:|
EOT
# Into a file, not a pipe: an instance left running by a failure would keep a pipe open.
"$WINE" "$driver" overhead "$exe" "$cross/bench/window_reference.exe" "$scenario" "$work" \
    "$repetitions" </dev/null >"$work/rows.md"
tr -d '\r' <"$work/rows.md"
echo

# 3. Scale ------------------------------------------------------------------------------------
one_monitor=$work/one_monitor_realistic.txt
{ echo "latency realistic"; sed -n '/^display \\\\.\\DISPLAY2/q;p' tests/e2e/data/three_monitors.txt; } >"$one_monitor"
echo "### Scale"
echo
cat <<EOT
Start-up of kelvora.exe until its tray icon exists, with 0, 100 and 1000 profiles in the storage
folders (half in each; each a profile of three monitors, as \`/save\` writes it) and over one and
three simulated monitors with the realistic latency above. Start-up lists the profiles for the
File menu and reads none of them. Medians of $repetitions starts, the range in brackets; *beyond
the bus* is the wall time less the bus time of the start-up's DDC/CI calls.

| Monitors | Profiles | Wall time | Bus | Beyond the bus |
|---|---:|---:|---:|---:|
EOT
"$WINE" "$driver" scale "$exe" "$one_monitor" "$scenario" "$work" "$repetitions" </dev/null \
    >"$work/scale.md"
tr -d '\r' <"$work/scale.md"
echo

# 4. Memory and responsiveness ----------------------------------------------------------------
echo "### Memory"
echo
cat <<EOT
The working set (GetProcessMemoryInfo's WorkingSetSize; under Wine the handle and GUI-object
counts read 0) of the resident kelvora.exe over three simulated monitors, beside that of
\`window_reference.exe\`, which builds the same hidden panel and tray icon with the same code and
does nothing else: the difference is the program's own share, the rest is Wine's.

| Process | Working set | Beyond the window reference |
|---|---:|---:|
EOT
"$WINE" "$driver" memory "$exe" "$cross/bench/window_reference.exe" "$scenario" "$work" \
    </dev/null >"$work/memory.md"
tr -d '\r' <"$work/memory.md"
echo
echo "### Responsiveness"
echo
cat <<EOT
From the user's action, given through the system's input (a real press on the icon in Wine's
notification area, Win+F3, a key on the focused slider), until the panel is visible or the
write's line appears in the simulator's log, over three simulated monitors with the realistic
latency above. A press on the icon skips the refresh within ten seconds of the last one of the
same monitor. Medians of $repetitions; *bus* is the latency of the DDC/CI calls meanwhile, *the
program's share* the rest (the window system's part of showing the panel included).

| From | Wall time | Bus | The program's share |
|---|---:|---:|---:|
EOT
"$WINE" "$driver" respond "$exe" "$scenario" "$work" "$repetitions" </dev/null \
    >"$work/respond.md"
tr -d '\r' <"$work/respond.md"
echo

# 5. Footprint --------------------------------------------------------------------------------
stripped=$work/kelvora.exe
x86_64-w64-mingw32-strip -o "$stripped" "$exe"
bytes=$(stat -c %s "$stripped")
imports=$(x86_64-w64-mingw32-objdump -p "$stripped" | awk '/DLL Name:/ { print $3 }' |
    sort -f | paste -sd, - | sed 's/,/, /g')

# The Linux process of the resident kelvora.exe of this prefix (other prefixes may run one too).
linux_pid() {
    local proc
    for proc in /proc/[0-9]*; do
        tr '\0' '\n' 2>/dev/null <"$proc/cmdline" | head -n 1 | grep -qi 'kelvora\.exe' || continue
        tr '\0' '\n' 2>/dev/null <"$proc/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        basename "$proc"
    done
}
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

idle_log=$work/idle.log
KELVORA_SIM_SCENARIO=$scenario KELVORA_SIM_LOG=$idle_log \
    "$WINE" "$driver" start "$exe" </dev/null >"$work/resident.txt"
pids=$(linux_pid)
if [ "$(echo "$pids" | wc -w)" -ne 1 ]; then
    echo "benchmark: expected one kelvora.exe process in $WINEPREFIX, found: ${pids:-none}" >&2
    exit 1
fi
calls_before=$(wc -l <"$idle_log")
ticks_before=$(cpu_ticks "$pids")
sleep "$idle_seconds"
ticks_after=$(cpu_ticks "$pids")
calls_after=$(wc -l <"$idle_log")
"$WINE" "$driver" stop </dev/null >&2
idle_ms=$(((ticks_after - ticks_before) * 1000 / $(getconf CLK_TCK)))
startup_ms=$((ticks_before * 1000 / $(getconf CLK_TCK)))

echo "### Footprint"
echo
echo "| Measure | Value | Target |"
echo "|---|---:|---:|"
awk -v bytes="$bytes" 'BEGIN {
    printf "| kelvora.exe, stripped (MinSizeRel, static C++ runtime) | %d bytes (%.0f KiB) | at most 1 MiB |\n",
        bytes, bytes / 1024 }'
echo "| CPU time of the resident, hidden kelvora.exe over $idle_seconds s idle (utime + stime of its Linux process) | $idle_ms ms | 0 |"
echo "| DDC/CI calls while idle | $((calls_after - calls_before)) | 0 |"
echo "| For comparison: CPU time of the same process from its start until idle | $startup_ms ms | |"
echo
echo "DLL imports: $imports."
