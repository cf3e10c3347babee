# Sourced by the run and test commands: a headless X server (when none is set), the project's
# Wine prefix with the simulated monitors installed, and a persistent Wine server. Wine's
# background services must not start inside CTest, or they hold its output pipe open.

. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

KELVORA_XVFB_PID=
KELVORA_KEEPER_PID=

start_display() { # [screen geometry...]; XVFB_EXTRA: an array of further Xvfb options
    if [ -n "${DISPLAY:-}" ] && [ -z "${KELVORA_FORCE_XVFB:-}" ]; then return; fi
    local screens=() number=0
    for geometry in "${@:-1280x800x24}"; do
        screens+=(-screen "$number" "$geometry")
        number=$((number + 1))
    done
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    # -displayfd picks a free display number instead of guessing one.
    Xvfb -displayfd 3 -nolisten tcp "${screens[@]}" "${XVFB_EXTRA[@]}" 3>"$fifo" </dev/null >/dev/null 2>&1 &
    KELVORA_XVFB_PID=$!
    local display
    read -r display <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$display"
}

install_simulator() { # dxva2.dll of the build
    local dll=$1
    "$KELVORA_ROOT/scripts/wine-prefix.sh"
    cp "$dll" "$WINEPREFIX/drive_c/windows/system32/dxva2.dll"
}

# Three screens in Xinerama: Wine then reports three monitors (all at 0,0, overlapping), enough
# for the end-to-end tests that change every monitor at once; the first screen is the primary.
start_three_screens() {
    XVFB_EXTRA=(+xinerama -extension RANDR)
    KELVORA_FORCE_XVFB=1 start_display 1920x1080x24 1280x1024x24 1600x900x24
}

# In a headless X server Wine waits 2 s at every hide of a window for a window manager to confirm
# the window's map, and holds the window's thread meanwhile; under a window manager, as on
# Windows, a hide is immediate. The long resident soak starts a stand-in that gives only that
# confirmation (tests/x11/wm_state_keeper.cpp), built beside the given build folder.
start_wm_state_keeper() { # build folder
    local keeper=$1/wm_state_keeper source=$KELVORA_ROOT/tests/x11/wm_state_keeper.cpp
    if [ ! -x "$keeper" ] || [ "$source" -nt "$keeper" ]; then
        g++ -std=c++20 -Wall -Wextra -Werror -O2 -o "$keeper" "$source" -lX11
    fi
    "$keeper" </dev/null >/dev/null 2>&1 &
    KELVORA_KEEPER_PID=$!
}

start_wineserver() {
    # A server that already runs for the prefix (one left by an interrupted run) serves as well.
    "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true
    "$WINE" cmd /c exit </dev/null >/dev/null 2>&1
}

stop_session() {
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    if [ -n "$KELVORA_KEEPER_PID" ]; then kill "$KELVORA_KEEPER_PID" 2>/dev/null || true; fi
    if [ -n "$KELVORA_XVFB_PID" ]; then kill "$KELVORA_XVFB_PID" 2>/dev/null || true; fi
}

# For a long run that must have the prefix to itself: refuses, and ends the session, when a
# server already runs for the prefix (another session is using it).
start_own_wineserver() { # name of the calling script
    if ! "$WINESERVER" -p </dev/null >/dev/null 2>&1; then
        trap - EXIT
        if [ -n "$KELVORA_XVFB_PID" ]; then kill "$KELVORA_XVFB_PID" 2>/dev/null || true; fi
        echo "$1: a Wine server already runs for $WINEPREFIX; end that session or set another WINEPREFIX" >&2
        exit 1
    fi
    "$WINE" cmd /c exit </dev/null >/dev/null 2>&1
}
