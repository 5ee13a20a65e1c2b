#!/usr/bin/env bash
# Whether a built game is hardened as every release build must be: PIE, stack
# protector, fortify and full RELRO with immediate binding (hardening-check),
# a stack that is not executable, and on amd64 control-flow protection.
#   hardening_probe.sh PROGRAM [ARCH]     (ARCH as dpkg names it; amd64 by default)
# Prints what it read; ends with status 1, naming the first thing missing.
set -euo pipefail
program=$1
arch=${2:-amd64}

fail() {
    echo "$program: $*"
    exit 1
}

# Control-flow protection cannot be marked on the binary on Debian 12: its C
# library's start-up files carry no CET note, so the linker leaves the note
# off and hardening-check cannot tell; the code says it instead (below).
# Debian 13's hardening-check also asks for arm64's branch protection (BTI
# and PAC), which other architectures do not have.
options=(--nocfprotection)
if [[ $arch != arm64 && $(hardening-check --help 2>&1 || true) == *--nobranchprotection* ]]; then
    options+=(--nobranchprotection)
fi
hardening-check "${options[@]}" "$program" || fail "hardening-check fails"

stack=$(readelf -lW "$program" | awk '$1 == "GNU_STACK" { print $7 }')
echo "GNU_STACK flags: $stack"
[[ $stack == RW ]] || fail "the stack is not just readable and writable"
readelf -dW "$program" | grep -E '\((FLAGS|FLAGS_1|BIND_NOW)\)'
readelf -dW "$program" | grep -qE '\(FLAGS_1\).*\bNOW\b' || fail "no immediate binding"

# main, compiled with -fcf-protection, begins with an endbr64 landing pad.
# _start hands main to the C library as the address it loads into %rdi.
if [[ $arch == amd64 ]]; then
    entry=$(readelf -h "$program" | awk '/Entry point address/ { print $4 }')
    main_address=$(objdump -d --no-show-raw-insn --start-address="$entry" \
        --stop-address=$((entry + 64)) "$program" |
        awk '!found && /lea .*\(%rip\),%rdi/ { print "0x" $(NF - 1); found = 1 }')
    [[ -n $main_address ]] || fail "could not find main from the entry point $entry"
    first=$(objdump -d --no-show-raw-insn --start-address="$main_address" \
        --stop-address=$((main_address + 4)) "$program" |
        awk -F'\t' '!found && /^ +[0-9a-f]+:/ { print $2; found = 1 }')
    echo "main begins with: $first"
    [[ $first == endbr64* ]] || fail "main begins with '$first', not endbr64: no control-flow protection"
fi
