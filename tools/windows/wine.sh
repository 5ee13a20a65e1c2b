# shellcheck shell=bash
# The Wine every Windows test and benchmark runs in, said once: the prefix
# given (a folder of the build's own), 64-bit, no Mono or Gecko to download,
# no menu entries or file associations made on this machine
# (winemenubuilder), and none of Wine's own messages on standard error, where
# the game's one line is judged.
#   wine_environment PREFIX
wine_environment() {
    export WINEPREFIX=$1
    export WINEARCH=win64
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    export WINEDEBUG=-all
}

# Waits until this prefix's Wine server has ended, once its last program is
# gone (it lingers a few seconds), so that the next program starts Wine anew
# on the X screen it is given. A running server keeps the size of the screen
# it first saw: no window can then be made larger than that, and Wine 10
# centres a new window on that size, which on a smaller screen puts the
# window partly off it (where X cannot read its pixels, nor a pointer reach
# them). So every case that starts an X screen of its own calls this first.
wine_on_new_screen() {
    timeout 60 wineserver -w || {
        echo "Wine's server had not ended 60 s after its last program" >&2
        return 1
    }
}
