# shellcheck shell=bash
# shellcheck disable=SC2034 # server_url is the sourcing script's to read
# The local web server of the browser's tests and benchmark, sourced by
# tools/web/test.sh and tools/web/bench.sh after tests/e2e/lib.sh (for
# wait_until):
#
#   start_server LOG COMMAND...   runs COMMAND, a server that picks a free port
#                                 of 127.0.0.1 and prints it, its output in LOG;
#                                 sets server_url once it serves
#   stop_server                   stops it (also on the script's exit)

server_pid=""
server_url=""

start_server() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 &
    server_pid=$!
    trap stop_server EXIT
    wait_until 30 "the web server's address" served_port "$log" >/dev/null
    server_url="http://127.0.0.1:$(served_port "$log")/"
}

stop_server() {
    if [[ -n "$server_pid" ]]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
        server_pid=""
    fi
}

# Prints the port the server says it serves on; fails while it has not.
served_port() {
    local port
    port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$1" | head -n 1)
    [[ -n "$port" ]] && echo "$port"
}
