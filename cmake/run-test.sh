#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one test with its output going into a file of its own, then passes
# that output on and ends with the test's status.
#   run-test.sh PROGRAM [ARG...]
# ctest reads a test's output through a pipe until every writer has closed
# it. A process a test leaves running (a Wine server and its services, a
# server started for the test) would keep that pipe open and ctest would
# wait on it to the end of the run; here it holds the file instead, and
# only this script holds the pipe.
# A test that runs longer than ZEVA_TEST_LIMIT seconds (600) is ended with
# its process group, and the processes still running are named.
set -u
limit=${ZEVA_TEST_LIMIT:-600}
out=$(mktemp "${TMPDIR:-/tmp}/zeva-test.XXXXXX") || exit 125
trap 'rm -f "$out"' EXIT
trap 'kill -TERM "$pid" 2>/dev/null' TERM INT HUP
# timeout runs the test in a process group of its own and ends that group
# when the limit is reached.
timeout -k 10 "$limit" "$@" </dev/null >"$out" 2>&1 &
pid=$!
status=0
wait "$pid" || status=$?
# A signal to this script interrupts the wait: wait again for the test.
while kill -0 "$pid" 2>/dev/null; do
  wait "$pid"
  status=$?
done
cat "$out"
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  # 124: ended at the limit; 137: killed (at the limit's grace, or from outside).
  echo "run-test.sh: the test was ended or killed (status $status; its limit is $limit seconds)." >&2
  if command -v ps >/dev/null 2>&1; then
    echo "run-test.sh: processes running now:" >&2
    ps -eo pid,pgid,etimes,args 2>/dev/null | awk 'NR == 1 || ($3 > 5 && $4 !~ /^\[/)' | cut -c1-200 | head -40 >&2
  fi
fi
exit "$status"
