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
