# Sourced by the shell tests that run Windows programs in the prefix that scripts/test.sh
# prepares: the Wine environment, a check that counts failures, and helpers for Wine's programs
# and paths.
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/wine-env.sh"

if [ -z "${DISPLAY:-}" ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "needs DISPLAY and a Wine prefix with a running Wine server: run it through scripts/test.sh" >&2
    exit 1
fi

failures=0
check() { # description, command...
    local what=$1
    shift
    if "$@"; then
        echo "ok   $what"
    else
        echo "FAIL $what"
        failures=$((failures + 1))
    fi
}
not() { ! "$@"; }

win() { "$WINE" "$@" </dev/null; }
# Output of a Windows console program without its CRs.
win_text() { "$WINE" "$@" </dev/null | tr -d '\r'; }
linux_path() { win_text winepath -u "$1" 2>/dev/null; }

# A process of the sourcing script that has ended stays a zombie until waited for: not running.
running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]
}
wait_until() { # seconds, command...: true once the command succeeds within the time
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}
same_file() { cmp -s "$1" "$2" || { echo "     $1 differs from $2"; return 1; }; }
