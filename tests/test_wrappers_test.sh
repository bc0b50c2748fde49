#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The two scripts the tests run through: cmake/run-test.sh passes a test's
# output and status on, does not wait for what the test leaves running, and
# ends a test at its limit; cmake/wine-test.sh ends a process Wine leaves
# hanging after its results, its status taken from them, and one whose
# Wine server crashed; each in a prefix of its own, removed afterwards.
#   test_wrappers_test.sh SOURCE_DIR
set -u
src=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/zeva-wrappers.XXXXXX")
trap 'rm -rf "$dir"' EXIT
failures=0
check() {  # name expected-status actual-status output expected-text
  if [ "$2" != "$3" ]; then
    echo "FAILED: $1: status $3, expected $2"; failures=$((failures + 1))
  elif ! printf '%s' "$4" | grep -q -e "$5"; then
    echo "FAILED: $1: output without \"$5\":"; printf '%s\n' "$4"; failures=$((failures + 1))
  fi
}

# run-test.sh: output and status passed on.
out=$(sh "$src/cmake/run-test.sh" sh -c 'echo aus; echo fehler >&2; exit 3' 2>&1); rc=$?
check "output and status" 3 "$rc" "$out" "aus"
check "standard error" 3 "$rc" "$out" "fehler"
# A process left running keeps neither the script nor its output waiting:
# the reader below gets its end of file when the script ends.
start=$(date +%s)
out=$(sh "$src/cmake/run-test.sh" sh -c "sleep 300 & echo \$! > '$dir/left'; echo fertig" | cat); rc=$?
check "a process left running" 0 "$rc" "$out" "fertig"
kill "$(cat "$dir/left")" 2>/dev/null
[ $(($(date +%s) - start)) -lt 60 ] || { echo "FAILED: the script waited for what the test left running"; failures=$((failures + 1)); }
# Past the limit the test is ended, and said so.
out=$(ZEVA_TEST_LIMIT=1 sh "$src/cmake/run-test.sh" sh -c 'echo begonnen; exec sleep 300' 2>&1); rc=$?
check "the limit" 124 "$rc" "$out" "its limit is 1 seconds"
check "the limit keeps the output" 124 "$rc" "$out" "begonnen"

# wine-test.sh, with a stand-in for wine-run.sh that runs its program as a
# shell command.
mkdir "$dir/cmake"
cp "$src/cmake/wine-test.sh" "$dir/cmake/"
printf '#!/bin/sh\nshift\nexec sh -c "$1"\n' > "$dir/cmake/wine-run.sh"
mkdir "$dir/template"
run() { ZEVA_WINE_EXIT_WAIT=1 sh "$dir/cmake/wine-test.sh" "$dir/template" "$1" 2>&1; }
out=$(run 'echo "[  PASSED  ] 3 tests."; exec sleep 300'); rc=$?
check "passed, then hanging" 0 "$rc" "$out" "did not end its process"
out=$(run 'echo "[  FAILED  ] A.B"; echo " 1 FAILED TEST"; exec sleep 300'); rc=$?
check "failed, then hanging" 1 "$rc" "$out" "FAILED TEST"
out=$(run 'echo "[  PASSED  ] 2 tests."; exit 4'); rc=$?
check "an ending program keeps its status" 4 "$rc" "$out" "PASSED"
out=$(run 'echo halb; exit 3'); rc=$?
check "no results" 3 "$rc" "$out" "halb"
out=$(run 'echo "wineserver crashed, please enable coredumps"; exec sleep 300'); rc=$?
check "a crashed server" 1 "$rc" "$out" "server of the test.s prefix crashed"
# Each run made its prefix beside the template and removed it.
left=$(ls "$dir" | grep -c '^wine-test\.')
[ "$left" -eq 0 ] || { echo "FAILED: $left prefixes left beside the template"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "all passed"
exit "$failures"
