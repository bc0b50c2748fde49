#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Google Test program for Windows under Wine (wine-run.sh) in a Wine
# prefix of its own, made from the template (a made prefix that nothing
# runs in), and ends with its status.
#   wine-test.sh TEMPLATE PROGRAM [ARG...]
# A prefix of its own gives each test program a Wine server of its own:
# one server shared by dozens of test programs at once was seen to crash,
# leaving all of them waiting on it for ever.
# Wine also sometimes leaves a process hanging in its exit after the
# program has returned (Wine's own threads of the process still alive).
# Once the program has written its last line of results and has not ended
# ZEVA_WINE_EXIT_WAIT seconds (60) later, that process is ended and the
# status is taken from the results it wrote, which it had finished: every
# test and its verdict count as before.
set -u
here=$(dirname "$0")
wait_exit=${ZEVA_WINE_EXIT_WAIT:-60}
template=$1
shift
# Beside the template, so that its files can be linked rather than copied.
own=$(mktemp -d "$(dirname "$template")/wine-test.XXXXXX") || exit 125
out="$own/output"
cleanup() {
  # The prefix's server and its programs end before the prefix goes: a
  # server found by a later prefix that got this folder's number (Wine
  # finds a prefix's server by it) would be a stranger's.
  if [ -d "$own/prefix" ]; then
    WINEPREFIX="$own/prefix" timeout 30 wineserver -k >/dev/null 2>&1
    WINEPREFIX="$own/prefix" timeout 30 wineserver -w >/dev/null 2>&1
  fi
  rm -rf "$own"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
ZEVA_WINE_TEMPLATE=$template sh "$here/wine-run.sh" "$own/prefix" "$@" </dev/null >"$out" 2>&1 &
pid=$!
# Google Test's last line: "[  PASSED  ] N tests." when all passed, else
# " N FAILED TESTS" (or "FAILED TEST").
finished() {
  grep -q -e '^\[  PASSED  \] [0-9]* test' -e '^ *[0-9][0-9]* FAILED TESTS\{0,1\}$' "$out"
}
since=""
while kill -0 "$pid" 2>/dev/null; do
  if grep -q '^wineserver crashed' "$out"; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    cat "$out"
    echo "wine-test.sh: the Wine server of the test's prefix crashed; the program was ended." >&2
    exit 1
  fi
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
