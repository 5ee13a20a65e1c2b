#!/usr/bin/env bash
# The installer under Wine (in the run's prefix, tools/windows/test.sh):
#   installer.sh <xtool> <assets> <setup.exe> <version> <unzipped folder>
# A silent install (/S) puts every file of the zip's folder (the game, its
# images, README.txt, the licences), the same bytes, in Program Files, a
# Start Menu shortcut that starts the game in its own folder, and the
# uninstall entry with name, version and icon; the installed game plays and
# closes with 0; a silent uninstall leaves none of it behind. Each step is judged by the files
# and the registry, not by Wine's exit status.
set -euo pipefail
setup=$(realpath "$3")
version=$4
unzipped=$(realpath "$5")
# shellcheck source-path=SCRIPTDIR source=../../tests/e2e/lib.sh
source "$(dirname "$0")/../../tests/e2e/lib.sh"
e2e_init "" "$1" "$2"
# shellcheck source-path=SCRIPTDIR source=wine.sh
source "$(dirname "$0")/wine.sh"

drive_c="$WINEPREFIX/drive_c"
program_dir="$drive_c/Program Files/Cometfall"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Cometfall.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Cometfall'
# The zip and the installer carry the same staged folder (tools/windows/build.sh).
mapfile -t files < <(cd "$unzipped" && find . -type f -printf '%P\n' | LC_ALL=C sort)
((${#files[@]} > 0)) || fail "no files in $unzipped"

# The uninstall entry's values as "name value" lines (empty when there is none).
uninstall_entry() {
    wine reg query "$key" 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *\([A-Za-z]*\) *REG_[A-Z_]* *\(.*\)$/\1 \2/p' || true
}

# Strings of at least 4 characters in a file, in UTF-16LE and in bytes.
text_of() {
    strings -n 4 -e l "$1"
    strings -n 4 "$1"
}

# True once the game's folder and its shortcut are gone.
uninstalled() { [[ ! -e "$program_dir" && ! -e "$shortcut" ]]; }

# True once nothing of the game or of the uninstaller's copy is left in C:;
# what is left is written out whenever it changes.
leftovers=""
nothing_left() {
    local now
    now=$(find "$drive_c" \( -iname '*cometfall*' -o -iname 'Au_.exe' \
        -o \( -iname '~nsu*' -not -empty \) \) -print)
    [[ $now == "$leftovers" ]] || [[ -z $now ]] || echo "  still there: $(tr '\n' ' ' <<<"$now")" >&2
    leftovers=$now
    [[ -z $now ]]
}

wine_on_new_screen
start_x
wine "$setup" /S || true
for file in "${files[@]}"; do
    [[ -f "$program_dir/$file" ]] || fail "the install left no $file in $program_dir"
    cmp -s "$program_dir/$file" "$unzipped/$file" || fail "the installed $file differs from the zip's"
done
[[ -s "$program_dir/uninstall.exe" ]] || fail "the install left no uninstall.exe in $program_dir"
note "installed, the same bytes as the zip's: ${files[*]}; and uninstall.exe"

[[ -f "$shortcut" ]] || fail "no Start Menu shortcut"
# The link's target and its working folder are among its UTF-16 strings.
link_text=$(text_of "$shortcut")
grep -qiF 'C:\Program Files\Cometfall\cometfall.exe' <<<"$link_text" ||
    fail "the shortcut does not lead to the installed game: $(tr '\n' ' ' <<<"$link_text")"
grep -qixF 'C:\Program Files\Cometfall' <<<"$link_text" ||
    fail "the shortcut does not start the game in its folder: $(tr '\n' ' ' <<<"$link_text")"
note "Start Menu shortcut: the installed game, started in its own folder"

entry=$(uninstall_entry)
printf '    %s\n' "${entry//$'\n'/$'\n'    }"
grep -qx 'DisplayName Cometfall' <<<"$entry" || fail "the uninstall entry has no name"
grep -qx "DisplayVersion $version" <<<"$entry" || fail "the uninstall entry has no version $version"
grep -qix 'DisplayIcon C:\\Program Files\\Cometfall\\cometfall.exe,0' <<<"$entry" ||
    fail "the uninstall entry has no icon"
grep -qix 'UninstallString "C:\\Program Files\\Cometfall\\uninstall.exe"' <<<"$entry" ||
    fail "the uninstall entry names no uninstaller"
note "uninstall entry: name, version, icon, uninstaller"

# The installed game, started in its folder as the shortcut does.
# shellcheck source-path=SCRIPTDIR source=game.sh
source "$(dirname "$0")/game.sh"
start_game "$program_dir"
wait_window
move_pointer 333 444
wait_position "333:444" 15
close_game_cleanly
note "the installed game played and closed with status 0"
rm -f "$program_dir"/stdout "$program_dir"/stderr* # the run's own output, written there by start_game and its checks

wine "$program_dir/uninstall.exe" /S || true
# The uninstaller copies itself away and runs from there: wait for its work.
wait_until 60 "the uninstall did not remove the game's folder and shortcut" uninstalled
wineserver --wait || true
[[ -z "$(uninstall_entry)" ]] || fail "the uninstall entry is still there"
# Nor the uninstaller's copy of itself (Au_.exe in a ~nsu<n>.tmp folder of
# the user's temporary folder), which ends by deleting itself. Its folder may
# stay behind empty, as NSIS leaves it on Windows too: that is noted, not
# failed.
wait_until 20 "the uninstall left things behind (the last line above)" nothing_left
empty=$(find "$drive_c" -iname '~nsu*' -empty -printf '%P ')
note "uninstalled: no files, no shortcut, no uninstall entry, nothing named cometfall in C:," \
    "no copy of the uninstaller${empty:+ (its empty folder stays: $empty)}"
