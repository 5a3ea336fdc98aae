#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix and on an X server of the
# test's own: a silent install (/S) puts exactly the packaged files and the
# uninstaller into Program Files\Quellor, a Start-menu shortcut whose target
# is the installed quellor.exe (read from the .lnk itself) and an uninstall
# entry; the game started from the shortcut's target and working folder
# plays from the title screen to a clean end; the uninstaller, run silently
# as Windows runs it from the entry, leaves no file in Program Files or the
# Start menu and no registry key of ours.
#
# Usage: installer-test.sh SETUP-EXE SOURCE-DIR VERSION
set -euo pipefail
setup=$(realpath "$1")
root=$(realpath "$2")
version=$3
here=$(dirname "$(realpath "$0")")
# shellcheck source=wine.sh
source "$here/wine.sh"
wine_begin windows-installer

[ -f "$setup" ] || fail "no $setup"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quellor'

# wine_path WINDOWS-PATH: the same file's path on this machine.
wine_path() {
    timeout 60 winepath -u "$1" 2>/dev/null | tr -d '\r'
}

# Silent; the installer runs to its end before wine returns, and its
# registry writes are on disk once the prefix's server has stopped.
wine_run "$setup" /S || fail "the silent install failed"
timeout 60 wineserver -w

program_files=$(wine_path 'C:\Program Files')
start_menu=$(wine_path 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs')
installed=$program_files/Quellor
[ -d "$installed" ] || fail "nothing installed in C:\\Program Files\\Quellor"
diff -u <({ grep -v '^#' "$here/package-files.txt"; echo Uninstall.exe; } | LC_ALL=C sort) \
        <(cd "$installed" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) ||
    fail "the installed files differ from package-files.txt and Uninstall.exe (- expected, + installed)"
"$here/imports-check.sh" "$installed" "$root/packaging/windows/system-dlls.txt"

entry=$(timeout 60 wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r') ||
    fail "no uninstall entry $uninstall_key"
grep -qE '^\s+DisplayVersion\s+REG_SZ\s+'"$version"'$' <<<"$entry" ||
    fail "the uninstall entry does not name version $version: $entry"

# The shortcut: its target and working folder as Windows reads them.
shortcut=$start_menu/Quellor.lnk
[ -f "$shortcut" ] || fail "no Start-menu shortcut Quellor.lnk"
fields=$(python3 "$here/lnk_target.py" "$shortcut") || fail "Quellor.lnk cannot be read"
target=$(sed -n 's/^target=//p' <<<"$fields")
workdir=$(sed -n 's/^workdir=//p' <<<"$fields")
[ "$target" = 'C:\Program Files\Quellor\quellor.exe' ] || fail "the shortcut starts \"$target\""
[ "$workdir" = 'C:\Program Files\Quellor' ] || fail "the shortcut starts in \"$workdir\""
grep -qx 'icon=C:\\Program Files\\Quellor\\quellor.exe' <<<"$fields" ||
    fail "the shortcut's icon is not quellor.exe's: $fields"
target_file=$(wine_path "$target")
workdir_folder=$(wine_path "$workdir")
[ -f "$target_file" ] || fail "the shortcut's target $target is no file"
# The game's own icon is inside quellor.exe, as Explorer shows it.
timeout 60 wrestool --list --type=14 "$target_file" | grep -q . || fail "quellor.exe holds no icon"

out=$(cd "$workdir_folder" && wine_run "$target_file" --version) || fail "--version failed"
[ "$(tr -d '\r' <<<"$out")" = "Quellor $version" ] || fail "--version printed \"$out\""
play_title_and_quit "$target_file" "$workdir_folder"

# The uninstaller as the entry names it, silently. It copies itself away
# and runs from there, so its end is awaited through the prefix's server.
uninstaller=$(sed -nE 's/^\s+UninstallString\s+REG_SZ\s+"(.*)"$/\1/p' <<<"$entry")
[ "$uninstaller" = 'C:\Program Files\Quellor\Uninstall.exe' ] ||
    fail "the entry's UninstallString is \"$uninstaller\""
wine_run "$(wine_path "$uninstaller")" /S || fail "the silent uninstall failed"
timeout 120 wineserver -w || fail "the uninstaller still ran after 120 s"

[ ! -e "$installed" ] || fail "left in Program Files: $(cd "$installed" && find . | head -n 20)"
left=$(find "$program_files" "$start_menu" -iname '*quellor*' | head -n 20)
[ -z "$left" ] || fail "left behind: $left"
if timeout 60 wine reg query "$uninstall_key" >/dev/null 2>&1; then
    fail "the uninstall entry $uninstall_key is still there"
fi
# No key or value of ours anywhere in the machine's or the user's registry
# (the files the prefix's server wrote on stopping).
keys=$(grep -i 'quellor' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | head -n 20 || true)
[ -z "$keys" ] || fail "left in the registry: $keys"
echo "PASS (windows-installer)"
