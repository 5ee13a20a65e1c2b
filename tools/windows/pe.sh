#!/usr/bin/env bash
# The PE headers of the shipped executable: only Windows' own DLLs imported,
# the GUI subsystem, ASLR with high entropy and DEP, the stack protector and
# fortify, and the icon and version information among its resources:
#   pe.sh <shipped cometfall.exe> <the build's cometfall.exe> <version>
# The build's executable is the same program before its symbol table was
# stripped for shipping: the checks of the stack protector and fortify read
# its symbols.
set -euo pipefail
exe=$1
unstripped=$2
version=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

headers=$(x86_64-w64-mingw32-objdump -p "$exe")
allowed='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|msvcrt|winmm|opengl32|gdiplus|shlwapi|psapi|uuid|dinput8|xinput1_3|dsound|d3d9|version|imm32|hid|setupapi)\.dll$'
echo "imports:"
for dll in $(sed -n 's/^\tDLL Name: //p' <<<"$headers" | tr '[:upper:]' '[:lower:]'); do
    echo "  $dll"
    grep -qE "$allowed" <<<"$dll" || fail "not one of Windows' own DLLs: $dll"
done
grep -E '^(Subsystem|DllCharacteristics)' <<<"$headers"
grep -qE '^Subsystem\s+00000002' <<<"$headers" || fail "not the GUI subsystem"
for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    grep -qE "^\s+$flag\$" <<<"$headers" || fail "no $flag"
done

symbols=$(x86_64-w64-mingw32-nm "$unstripped")
grep -q ' T __stack_chk_fail$' <<<"$symbols" || fail "no stack protector"
grep -qE ' T __[a-z]+_chk$' <<<"$symbols" || fail "no fortified function"
echo "stack protector and fortify: $(grep -oE '__[a-z_]+_chk(_fail)?$' <<<"$symbols" | sort -u | tr '\n' ' ')"

resources=$(wrestool -l "$exe")
echo "$resources"
grep -q -- '--type=14' <<<"$resources" || fail "no icon"
grep -q -- '--type=16' <<<"$resources" || fail "no version information"
# The version block's strings are UTF-16: a key, padding, its value.
version_text=$(strings -n 3 -e l <(wrestool -x --raw --type=16 "$exe") | tr '\n' ' ')
echo "version information: $version_text"
grep -q "ProductVersion $version " <<<"$version_text" ||
    fail "the version information does not name $version"
echo "version information names $version"
