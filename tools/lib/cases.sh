# shellcheck shell=bash
# The runner of a test script's cases:
#   start_cases LOGS [PATTERN]   each case's log goes to LOGS (made if
#                                missing); with a PATTERN (a bash regular
#                                expression) only the cases whose names
#                                match it run
#   run_case NAME COMMAND...     runs one case: its status is the verdict,
#                                and a failure shows its log's end
#   end_cases                    the last line counts them; the script fails
#                                when any case did
# A case is a condition, so `set -e` does not stop it: each case checks every
# step itself.
cases_logs=""
cases_pattern=""
passed=0
failed=0
failed_names=()

start_cases() {
    cases_logs=$1
    cases_pattern=${2:-}
    mkdir -p "$cases_logs"
}

run_case() {
    local name=$1 log="$cases_logs/${1// /_}.log" start=$SECONDS
    shift
    [[ -z "$cases_pattern" || "$name" =~ $cases_pattern ]] || return 0
    if "$@" >"$log" 2>&1; then
        passed=$((passed + 1))
        echo "PASS $name ($((SECONDS - start)) s)"
    else
        failed=$((failed + 1))
        failed_names+=("$name")
        echo "FAIL $name ($((SECONDS - start)) s)"
        tail -n 15 "$log" | sed 's/^/    /'
    fi
}

end_cases() {
    echo "$passed passed, $failed failed"
    ((failed == 0)) || { echo "failed: ${failed_names[*]}"; exit 1; }
}
