#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Google Test program for Windows under Wine (wine-run.sh) and ends
# with its status.
#   wine-test.sh PREFIX PROGRAM [ARG...]
# Wine sometimes leaves a process hanging in its exit after the program has
# returned (Wine's own threads of the process still alive), most often on a
# busy machine. Once the program has written its last line of results and
# has not ended ZEVA_WINE_EXIT_WAIT seconds (60) later, that process is
# ended and the status is taken from the results it wrote, which it had
# finished: every test and its verdict count as before.
set -u
here=$(dirname "$0")
wait_exit=${ZEVA_WINE_EXIT_WAIT:-60}
out=$(mktemp "${TMPDIR:-/tmp}/zeva-wine-test.XXXXXX") || exit 125
trap 'rm -f "$out"' EXIT
sh "$here/wine-run.sh" "$@" </dev/null >"$out" 2>&1 &
pid=$!
# Google Test's last line: "[  PASSED  ] N tests." when all passed, else
# " N FAILED TESTS" (or "FAILED TEST").
finished() {
  grep -q -e '^\[  PASSED  \] [0-9]* test' -e '^ *[0-9][0-9]* FAILED TESTS\{0,1\}$' "$out"
}
since=""
while kill -0 "$pid" 2>/dev/null; do
  if [ -z "$since" ]; then
    if finished; then since=$(date +%s); fi
  elif [ $(($(date +%s) - since)) -ge "$wait_exit" ]; then
    # Looked at once more: the process may have ended meanwhile.
    kill -0 "$pid" 2>/dev/null || break
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    cat "$out"
    echo "wine-test.sh: the program had written its results but Wine did not end its process within $wait_exit s; it was ended." >&2
    if grep -q -e '^ *[0-9][0-9]* FAILED TESTS\{0,1\}$' "$out"; then exit 1; fi
    exit 0
  fi
  sleep 0.2
done
wait "$pid"
status=$?
cat "$out"
exit "$status"
