#!/bin/sh
# Adds Cometfall to the desktop's menu of applications for the current user:
# writes ~/.local/share/applications/cometfall.desktop (or under
# $XDG_DATA_HOME), which starts the command and shows the icon of this
# folder by their absolute paths. Run it again after moving the folder;
# remove-menu-entry.sh takes the entry away.
set -eu

here=$(dirname -- "$(readlink -f -- "$0")")
apps=${XDG_DATA_HOME:-$HOME/.local/share}/applications
entry=$apps/cometfall.desktop

# A path as one argument of the entry's Exec key: in double quotes, with the
# characters the desktop entry format escapes there (" ` $ \) escaped, and
# every % doubled.
exec_argument() {
    printf '%s' "$1" | sed -e 's/[\\"`$]/\\\\&/g' -e 's/%/%%/g' -e 's/^/"/' -e 's/$/"/'
}

case $here in
*'
'*)
    echo "add-menu-entry.sh: the folder's path holds a line break; move the folder" >&2
    exit 1
    ;;
esac
[ -x "$here/cometfall" ] || { echo "add-menu-entry.sh: no cometfall command in $here" >&2; exit 1; }

mkdir -p -- "$apps"
trap 'rm -f -- "$entry.tmp.$$"' EXIT
# The trace goes to /dev/null: the game writes sixty lines a second, which a
# desktop session would otherwise keep in its log.
{
    cat <<'ENTRY'
@DESKTOP_ENTRY@
ENTRY
    printf 'Icon=%s\n' "$here/cometfall.png"
    printf 'TryExec=%s\n' "$here/cometfall"
    printf 'Exec=sh -c "exec \\\\"\\\\$0\\\\" >/dev/null" %s\n' "$(exec_argument "$here/cometfall")"
} >"$entry.tmp.$$"
mv -- "$entry.tmp.$$" "$entry"
command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database -q -- "$apps" 2>/dev/null || true
echo "Added $entry"
