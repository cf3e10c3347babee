#!/bin/bash
# A release signed as the maintainer signs one, with a certificate made here: a throwaway root
# and a code-signing certificate issued by it, made at every run, never kept. Its signatures
# verify against that root, the signed program installs and runs under Wine, the release is the
# reproducible build with the signatures taken out, and a changed byte breaks both the signature
# and that match.
#
# signing_test.sh SOURCE_TREE WINDOWS_PROBE VERSION WORK_FOLDER
#
# Builds the source tree as it is, uncommitted changes of tracked files included, in a clone
# (scripts/package.sh builds commits). Needs the Wine session scripts/test.sh prepares.
set -u
source_tree=$1
probe=$2
version=$3
work=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../wine_checks.sh"

verifies() { # file: its signature holds, with the throwaway root as the only trusted one
    osslsigncode verify -CAfile "$keys/root.pem" -in "$1" >"$work/verify.log" 2>&1 ||
        { grep -iE 'mismatch|no signature|failed|error' "$work/verify.log" | sed 's/^/     /'
          return 1; }
}
has_line() { # line, file
    grep -qxF "$1" "$2" || { echo "     no line \"$1\" in:"; sed 's/^/     /' "$2"; return 1; }
}

rm -rf "$work" && mkdir -p "$work"
keys=$work/keys
localappdata=$(win_text cmd /c echo %LOCALAPPDATA%)
appdata=$(win_text cmd /c echo %APPDATA%)
install_windows="$localappdata\\Programs\\Kelvora"
install_dir=$(linux_path "$install_windows")
storage=$(linux_path "$appdata\\Kelvora")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvora'
program=
created_storage='' created_marker=''

# Leaves no key behind, no Kelvora running and nothing installed.
clean_up() {
    rm -rf "$keys"
    if [ -n "$program" ] && running "$program"; then
        win "$probe" quit 60 >/dev/null || kill "$program" 2>/dev/null
    fi
    if [ -f "$install_dir/uninstall.exe" ]; then
        win "$probe" run-all 120 "$install_windows\\uninstall.exe" /S >/dev/null
    fi
    rm -rf "$install_dir"
    win reg delete "$uninstall_key" /f >/dev/null 2>&1
    [ -n "$created_marker" ] && rm -f "$storage/HelpShown"
    [ -n "$created_storage" ] && rmdir "$storage" 2>/dev/null
    true
}
trap clean_up EXIT
[ -d "$storage" ] || created_storage=1
mkdir -p "$storage"
# No help document at the first start.
[ -e "$storage/HelpShown" ] || { created_marker=1 && touch "$storage/HelpShown"; }

echo "== a throwaway root and a code-signing certificate it issued"
mkdir -p "$keys" && chmod 700 "$keys"
password=throwaway-$RANDOM$RANDOM
cat >"$keys/openssl.cnf" <<'EOF'
[req]
distinguished_name = name
[name]
[root]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EOF
(
    set -e
    cd "$keys"
    export password
    openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days 2 \
        -subj "/CN=Kelvora throwaway test root" -config openssl.cnf -extensions root
    openssl req -new -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
        -subj "/CN=Kelvora throwaway test signer" -config openssl.cnf
    openssl x509 -req -in signer.csr -CA root.pem -CAkey root.key -CAcreateserial -days 2 \
        -extfile openssl.cnf -extensions signer -out signer.pem
    openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile root.pem \
        -out signer.pfx -passout env:password
) >"$work/openssl.log" 2>&1
check "openssl makes them" test -s "$keys/signer.pfx"

echo "== package.sh --sign, in a clone of the source tree as it is"
clone=$work/clone
git clone -q --no-hardlinks "$source_tree" "$clone"
if ! git -C "$source_tree" diff --quiet HEAD; then
    git -C "$source_tree" diff HEAD --binary | git -C "$clone" apply --index
    git -C "$clone" -c user.name=test -c user.email=test@invalid commit -qm "uncommitted changes"
fi
KELVORA_SIGN_PASSWORD=$password bash "$clone/scripts/package.sh" --sign "$keys/signer.pfx" \
    >"$work/package.log" 2>&1
code=$?
check "it builds the signed release" test "$code" = 0 ||
    tail -5 "$work/package.log" | sed 's/^/     /'
published=$work/published
mkdir -p "$published"
for name in kelvora.exe "kelvora-$version-win64.zip" "kelvora-$version-setup.exe" SHA256SUMS; do
    cp "$clone/build/release/$name" "$published/"
done
setup=$published/kelvora-$version-setup.exe
check "SHA256SUMS lists the signed files" \
    bash -c "cd '$published' && sha256sum --quiet -c SHA256SUMS"
mkdir "$work/unzipped"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
    "$published/kelvora-$version-win64.zip" "$work/unzipped"
unzipped=$work/unzipped/kelvora.exe
check "the zip's kelvora.exe is signed by the throwaway certificate" verifies "$unzipped"
check "and is the published kelvora.exe" same_file "$unzipped" "$published/kelvora.exe"
check "the installer is signed" verifies "$setup"

echo "== the signed installer under Wine"
check "a silent install succeeds" timeout 120 "$WINE" "$setup" /S </dev/null
check "the uninstaller it puts in place is signed" verifies "$install_dir/uninstall.exe"
check "the kelvora.exe it puts in place is the zip's" \
    same_file "$install_dir/kelvora.exe" "$unzipped"
win "$install_windows\\kelvora.exe" &
program=$!
check "the signed kelvora.exe starts, shows its icon, and a click on it shows the panel" \
    win "$probe" show-panel 60
check "it quits from its menu" win "$probe" quit 60
check "the signed uninstaller removes it" \
    win "$probe" run-all 120 "$install_windows\\uninstall.exe" /S
check "the program folder is gone" not test -e "$install_dir"

echo "== one byte changed in a signed kelvora.exe"
tampered=$work/tampered
cp -r "$published" "$tampered"
python3 - "$tampered/kelvora.exe" <<'EOF'
import sys
path = sys.argv[1]
image = bytearray(open(path, "rb").read())
image[len(image) // 2] ^= 0x01  # in the program's sections, far from the signature at the end
open(path, "wb").write(image)
EOF
check "its signature no longer verifies" not verifies "$tampered/kelvora.exe"

echo "== package.sh --check-signed on both"
(cd "$clone" && bash scripts/package.sh --check-signed "$published" "$tampered") \
    >"$work/check-signed.log" 2>&1
code=$?
sed -n "\\|^== $published\$|,/^signed release/p" "$work/check-signed.log" >"$work/published.log"
sed -n "\\|^== $tampered\$|,/^signed release/p" "$work/check-signed.log" >"$work/tampered.log"
check "the signed release matches, every file" \
    has_line "signed release: 3 of 3 artefacts match the reproducible build" "$work/published.log"
check "the changed kelvora.exe is named" has_line \
    "signed release: 2 of 3 artefacts match the reproducible build; differ: kelvora.exe" \
    "$work/tampered.log"
check "and the check fails" not test "$code" = 0

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
