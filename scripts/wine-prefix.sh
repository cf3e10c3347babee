#!/bin/bash
# Creates the private Wine prefix at $WINEPREFIX (default: build/wineprefix) without prompts:
# no Mono or Gecko, fonts that carry the panel's symbols mapped to the faces it asks for.
# A finished prefix is kept as a template and copied, which takes a second instead of eight.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
template=$KELVORA_ROOT/build/wineprefix-template
if [ -f "$WINEPREFIX/.kelvora-ready" ]; then exit 0; fi
if [ ! -f "$template/.kelvora-ready" ]; then
    rm -rf "$template"
    WINEPREFIX=$template "$WINE" wineboot -i </dev/null >/dev/null 2>&1
    key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
    WINEPREFIX=$template "$WINE" reg add "$key" /v 'Segoe UI Symbol' /t REG_SZ /d Symbola /f </dev/null >/dev/null 2>&1
    WINEPREFIX=$template "$WINE" reg add "$key" /v 'Segoe UI' /t REG_SZ /d 'DejaVu Sans' /f </dev/null >/dev/null 2>&1
    WINEPREFIX=$template "$WINESERVER" -w
    touch "$template/.kelvora-ready"
fi
if [ "$WINEPREFIX" != "$template" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    cp -a "$template" "$WINEPREFIX"
fi
