#!/usr/bin/env bash
# The portable game's libraries: it needs only those that
# tools/linux/system-libraries.txt lists (as README.txt does), each is found,
# and the GL library is the classic one; it asks for no C library symbol
# newer than 2.34 and for no symbol of the C++ library, which is linked in.
#   libraries.sh PROGRAM
set -euo pipefail
program=$1
newest_glibc=2.34
mapfile -t allowed_libraries <"$(dirname "$0")/../system-libraries.txt"

fail() {
    echo "$*"
    exit 1
}

needed=$(readelf -dW "$program" | sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]/\1/p')
echo "needed:" $needed
for library in $needed; do
    [[ " ${allowed_libraries[*]} " == *" $library "* ]] || fail "not one of the listed libraries: $library"
done
[[ " $(echo $needed) " == *" libGL.so.1 "* ]] || fail "libGL.so.1 is not needed"
ldd_out=$(ldd "$program")
echo "$ldd_out"
! grep -q 'not found' <<<"$ldd_out" || fail "a library is not found"
! grep -qE 'lib(allegro|png|z|stdc\+\+|OpenGL|GLU)\.so' <<<"$ldd_out" ||
    fail "a library that should be linked in, or is not wanted, is loaded"
versions=$(objdump -T "$program" | grep -oE '\((GLIBC|GLIBCXX|CXXABI|GCC)_[0-9.]+\)' |
    tr -d '()' | sort -u -V)
echo "symbol versions:" $versions
! grep -qE '^(GLIBCXX|CXXABI)_' <<<"$versions" || fail "the program asks for the C++ library's symbols"
newest=$(grep -E '^GLIBC_' <<<"$versions" | sed 's/^GLIBC_//' | sort -V | tail -n 1)
[[ $(printf '%s\n%s\n' "$newest" "$newest_glibc" | sort -V | tail -n 1) == "$newest_glibc" ]] ||
    fail "the program asks for GLIBC_$newest, newer than $newest_glibc"
echo "newest C library version asked for: GLIBC_$newest (at most $newest_glibc)"
