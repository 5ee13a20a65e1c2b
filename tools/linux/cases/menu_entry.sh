#!/usr/bin/env bash
# The menu entry's scripts of the unpacked portable game, for a player whose
# home is a scratch folder and whose game lies in a folder with a space in its
# name: the entry names the command and the icon by their absolute paths, is
# valid, and goes again.
#   menu_entry.sh UNPACKED SCRATCH     (SCRATCH: an empty folder it may use)
set -euo pipefail
unpacked=$1
scratch=$2

fail() {
    echo "$*"
    exit 1
}

home="$scratch/home"
moved="$scratch/games and more/cometfall"
mkdir -p "$home" "${moved%/*}"
cp -a "$unpacked" "$moved"
entry="$home/.local/share/applications/cometfall.desktop"
HOME=$home XDG_DATA_HOME='' "$moved/add-menu-entry.sh" || fail "add-menu-entry.sh fails"
[[ -f "$entry" ]] || fail "no $entry"
cat "$entry"
desktop-file-validate "$entry" || fail "the entry is not valid"
grep -qxF "Icon=$moved/cometfall.png" "$entry" || fail "the icon's path is wrong"
grep -qxF "TryExec=$moved/cometfall" "$entry" || fail "TryExec's path is wrong"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[[ $exec_line == "sh -c \"exec \\\\\"\\\\\$0\\\\\" >/dev/null\" \"$moved/cometfall\"" ]] ||
    fail "the Exec line is not the expected one: $exec_line"
HOME=$home XDG_DATA_HOME='' "$moved/remove-menu-entry.sh" || fail "remove-menu-entry.sh fails"
[[ ! -e "$entry" ]] || fail "the entry is still there"
