#!/bin/bash
# The installer under Wine, as a user meets it: a silent install and what it leaves behind, the
# installed kelvora.exe as the running and as a second instance, a silent update over the
# running Kelvora that also asks for "Start with Windows", and a silent uninstall that takes
# the program away but leaves the user's profiles.
#
# installer_test.sh INSTALLER WINDOWS_PROBE VERSION STAGE_FOLDER PROGRAM_ICON WORK_FOLDER
#
# Needs the Wine session scripts/test.sh prepares: WINEPREFIX with a running Wine server, and
# DISPLAY. Every wait has a generous time-out; nothing is left running or installed.
set -u
installer=$1
probe=$2
version=$3
stage=$4
icon=$5
work=$6
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../wine_checks.sh"

same_text() { [ "$1" = "$2" ] || { echo "     got \"$1\", expected \"$2\""; return 1; }; }
same_path() { same_text "${1,,}" "${2,,}"; } # Windows paths ignore letter case
absent() { [ ! -e "$1" ] || { echo "     still there: $1"; return 1; }; }

# Windows and Linux views of the folders the installer uses.
appdata=$(win_text cmd /c echo %APPDATA%)
localappdata=$(win_text cmd /c echo %LOCALAPPDATA%)
install_windows="$localappdata\\Programs\\Kelvora"
exe_windows="$install_windows\\kelvora.exe"
install_dir=$(linux_path "$install_windows")
storage=$(linux_path "$appdata\\Kelvora")
shell_folder() {
    win_text reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' \
        /v "$1" | sed -n 's/^ *[^ ]* *REG_SZ *//p'
}
programs_windows=$(shell_folder Programs)
startup_windows=$(shell_folder Startup)
if [ -z "$programs_windows" ] || [ -z "$startup_windows" ] || [ -z "$localappdata" ]; then
    echo "cannot find the user's folders in the Wine prefix" >&2
    exit 1
fi
menu_link_windows="$programs_windows\\Kelvora.lnk"
startup_link_windows="$startup_windows\\Kelvora.lnk"
menu_link=$(linux_path "$menu_link_windows")
startup_link=$(linux_path "$startup_link_windows")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvora'
profile="$storage/installer-test.kvpf"

panel_count() { win_text "$probe" panels; }
registered() { win reg query "$uninstall_key" >/dev/null 2>&1; }
first=

# Leaves no Kelvora running and nothing installed: the end-to-end tests that follow in the same
# Wine server start their own Kelvora.
clean_up() {
    if [ -n "$first" ] && running "$first"; then
        win "$probe" quit 60 >/dev/null || kill "$first" 2>/dev/null
    fi
    if [ "$(panel_count)" != 0 ]; then
        win "$probe" quit 60 >/dev/null
    fi
    if [ -f "$install_dir/uninstall.exe" ]; then
        win "$probe" run-all 120 "$install_windows\\uninstall.exe" /S >/dev/null
    fi
    rm -rf "$install_dir"
    rm -f "$menu_link" "$startup_link"
    win reg delete "$uninstall_key" /f >/dev/null 2>&1
}
restore_storage() {
    rm -f "$profile"
    [ -n "$created_marker" ] && rm -f "$storage/HelpShown"
    [ -n "$created_storage" ] && rmdir "$storage" 2>/dev/null
    true
}

clean_up
rm -rf "$work" && mkdir -p "$work"
# A profile of the user's, and the first-run marker so that no help document opens.
created_storage='' created_marker=''
[ -d "$storage" ] || created_storage=1
mkdir -p "$storage"
[ -e "$storage/HelpShown" ] || { created_marker=1 && touch "$storage/HelpShown"; }
printf '[\r\n  {\r\n    "Brightness"   : 40,\r\n    "Number"       : 1\r\n  }\r\n]' >"$profile"
cp "$profile" "$work/profile.kvpf"
trap 'clean_up; restore_storage' EXIT

echo "== silent install"
check "the installer succeeds" timeout 120 "$WINE" "$installer" /S </dev/null
for file in kelvora.exe KelvoraReadme.html LICENSE; do
    check "$file is installed as staged" same_file "$install_dir/$file" "$stage/$file"
done
check "the uninstaller is installed" test -f "$install_dir/uninstall.exe"
check "the Start menu shortcut starts the installed program" \
    same_path "$(win_text "$probe" shortcut "$menu_link_windows")" "$exe_windows"
check "the Start menu shortcut is in the user's Programs folder" test -f "$menu_link"
check "no Startup shortcut unless asked for" absent "$startup_link"
check "Apps & features knows the version" \
    grep -q "DisplayVersion *REG_SZ *$version\$" <(win_text reg query "$uninstall_key")
check "Apps & features knows the quiet uninstaller" \
    grep -qiF "\"$install_windows\\uninstall.exe\" /S" <(win_text reg query "$uninstall_key")

echo "== the installed kelvora.exe"
resources=$(win_text "$probe" resources "$exe_windows" "Z:${work//\//\\}\\icon.bin")
for line in "FixedFileVersion=$version.0" "FixedProductVersion=$version.0" \
    "FileVersion=$version" "ProductVersion=$version" "ProductName=Kelvora" \
    "OriginalFilename=kelvora.exe" "IconGroup=1"; do
    check "its resources say $line" grep -qxF "$line" <<<"$resources"
done
check "its resources have a copyright" grep -q "^LegalCopyright=Copyright" <<<"$resources"
check "its resources have a description" grep -q "^FileDescription=Kelvora ." <<<"$resources"
check "its icon has the sizes Explorer and the Start menu use" \
    grep -qxF "IconSizes=16,20,24,32,48,256" <<<"$resources"
check "its first icon group is the program icon, image for image" same_file "$work/icon.bin" "$icon"

win "$exe_windows" &
first=$!
check "it starts and shows its panel window" win "$probe" wait-panel 60
timeout 60 "$WINE" "$exe_windows" </dev/null
code=$?
check "started again, it exits with code 0 at once" same_text "$code" 0
check "the running instance goes on" running "$first"
check "with one panel" same_text "$(panel_count)" 1

echo "== silent update over the running Kelvora, with Start with Windows"
check "the installer succeeds" timeout 120 "$WINE" "$installer" /S /STARTUP </dev/null
check "it has quit the running Kelvora" wait_until 60 not running "$first"
check "and started the updated one" win "$probe" wait-panel 60
check "kelvora.exe is in place" same_file "$install_dir/kelvora.exe" "$stage/kelvora.exe"
check "the Startup shortcut starts the installed program" \
    same_path "$(win_text "$probe" shortcut "$startup_link_windows")" "$exe_windows"
check "it is in the user's Startup folder" test -f "$startup_link"

echo "== silent uninstall while Kelvora runs"
check "the uninstaller and the copy of itself it runs succeed" \
    win "$probe" run-all 120 "$install_windows\\uninstall.exe" /S
check "no Kelvora runs" same_text "$(panel_count)" 0
check "the program folder is gone" absent "$install_dir"
check "the Start menu shortcut is gone" absent "$menu_link"
check "the Startup shortcut is gone" absent "$startup_link"
check "Apps & features forgets it" not registered
check "the user's profile stays" same_file "$profile" "$work/profile.kvpf"
check "the first-run marker stays" test -f "$storage/HelpShown"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
