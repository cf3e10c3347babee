# Sourced: the Wine environment of the project. The prefix lives in the build tree, so every
# checkout and CI run has its own.
KELVORA_ROOT=${KELVORA_ROOT:-$(cd "$(dirname "${BASH_SOURCE:-$0}")/.." 2>/dev/null && pwd)}
export WINEPREFIX=${WINEPREFIX:-$KELVORA_ROOT/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No debugger on a crash: the process ends at once with its exception code as exit code, where
# Wine's debugger would keep it, and a test's output pipe, open.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d;dxva2=n,b"}
export WINEARCH=win64
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
