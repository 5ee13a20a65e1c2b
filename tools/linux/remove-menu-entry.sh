#!/bin/sh
# Takes away the menu entry that add-menu-entry.sh wrote for the current user.
set -eu

apps=${XDG_DATA_HOME:-$HOME/.local/share}/applications
entry=$apps/cometfall.desktop
if [ -e "$entry" ]; then
    rm -f -- "$entry"
    command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database -q -- "$apps" 2>/dev/null || true
    echo "Removed $entry"
else
    echo "No menu entry to remove ($entry)"
fi
