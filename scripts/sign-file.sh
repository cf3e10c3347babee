#!/bin/bash
# Signs one Windows executable in place with Authenticode; scripts/package.sh calls it for
# kelvora.exe, and makensis for the uninstaller and the installer (packaging/kelvora.nsi).
#
#   KELVORA_SIGN_PFX=CERT.pfx [KELVORA_SIGN_PASSWORD=...] [KELVORA_SIGN_TIMESTAMP=URL] \
#       bash scripts/sign-file.sh FILE
#
# The password of the certificate's file comes only from the environment: on a command line
# every user of the machine could read it in the process list.
set -euo pipefail
file=$1
pfx=${KELVORA_SIGN_PFX:?the certificate file to sign with}
options=(-pkcs12 "$pfx" -h sha256 -n Kelvora)
# RFC 3161, the time stamp Windows checks a signature's time against once the certificate has
# expired.
[ -n "${KELVORA_SIGN_TIMESTAMP:-}" ] && options+=(-ts "$KELVORA_SIGN_TIMESTAMP")
signed=$file.signing
rm -f "$signed"
trap 'rm -f "$signed"' EXIT
if [ -n "${KELVORA_SIGN_PASSWORD+set}" ]; then
    osslsigncode sign "${options[@]}" -readpass /dev/fd/3 -in "$file" -out "$signed" \
        3< <(printf %s "$KELVORA_SIGN_PASSWORD") >/dev/null
else
    osslsigncode sign "${options[@]}" -in "$file" -out "$signed" >/dev/null
fi
mv "$signed" "$file"
