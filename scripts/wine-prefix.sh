#!/bin/bash
# Creates the private Wine prefix at $WINEPREFIX (default: build/wineprefix) without prompts:
# no Mono or Gecko, fonts that carry the panel's symbols mapped to the faces it asks for.
# A finished prefix is kept as a template and copied, which takes a second instead of eight.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
template=$KELVORA_ROOT/build/wineprefix-template
if [ -f "$WINEPREFIX/.kelvora-prefix-v2" ]; then exit 0; fi
if [ ! -f "$template/.kelvora-prefix-v2" ]; then
    rm -rf "$template"
    WINEPREFIX=$template "$WINE" wineboot -i </dev/null >/dev/null 2>&1
    key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
    WINEPREFIX=$template "$WINE" reg add "$key" /v 'Segoe UI Symbol' /t REG_SZ /d Symbola /f </dev/null >/dev/null 2>&1
    WINEPREFIX=$template "$WINE" reg add "$key" /v 'Segoe UI' /t REG_SZ /d 'DejaVu Sans' /f </dev/null >/dev/null 2>&1
    # The reset button's arrow is in Symbola only; link it behind the text face as Windows
    # links its symbol fonts.
    link='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
    for face in 'Segoe UI' 'DejaVu Sans'; do
        WINEPREFIX=$template "$WINE" reg add "$link" /v "$face" /t REG_MULTI_SZ /d 'Symbola_hint.ttf,Symbola' /f </dev/null >/dev/null 2>&1
    done
    WINEPREFIX=$template "$WINESERVER" -w
    touch "$template/.kelvora-prefix-v2"
fi
if [ "$WINEPREFIX" != "$template" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    cp -a "$template" "$WINEPREFIX"
fi
