#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# tools/install-packages while another program holds the package manager's
# lock: it says so and waits, runs apt-get once the lock is free, and gives
# up with a message when the time is up. The lock is a file of the test's
# own, held with flock and with a POSIX lock (as apt and dpkg hold theirs);
# apt-get is a stand-in that records its arguments.
#   tests/install_packages_test.sh SOURCE_DIR
set -u
root=${1:?source folder}
command -v dpkg-query >/dev/null 2>&1 || { echo "SKIPPED: not a Debian system"; exit 77; }

t=$(mktemp -d)
trap 'exec 4>&- 5<&- 3<&- 2>/dev/null; rm -rf "$t"' EXIT
lock=$t/lock-frontend
: >"$lock"
echo "t zeva-test-absent-package" >"$t/list"
cat >"$t/apt-get" <<EOF
#!/bin/sh
echo "\$*" >>"$t/calls"
EOF
chmod +x "$t/apt-get"
failures=0
fail() {
  echo "FAIL ($case): $*"
  failures=$((failures + 1))
}

# hold KIND: holds the lock in the background until release; returns once it
# is held.
hold() {
  rm -f "$t/release" "$t/held"
  mkfifo "$t/release" "$t/held"
  case $1 in
    flock) flock "$lock" sh -c 'echo held; cat >/dev/null' <"$t/release" >"$t/held" & ;;
    posix) python3 -c 'import fcntl, sys
f = open(sys.argv[1], "r+")
fcntl.lockf(f, fcntl.LOCK_EX)
print("held", flush=True)
sys.stdin.read()' "$lock" <"$t/release" >"$t/held" & ;;
  esac
  holder=$!
  exec 4>"$t/release" 5<"$t/held"
  read -r _ <&5
}
release() {
  exec 4>&- 5<&-
  wait "$holder"
}

# start [WAIT]: the script in the background, its output on descriptor 3.
start() {
  rm -f "$t/out" "$t/calls"
  mkfifo "$t/out"
  ZEVA_PACKAGE_LIST=$t/list ZEVA_APT_LOCKS="$t/absent $lock" ZEVA_APT_GET=$t/apt-get \
    ZEVA_APT_LOCK_WAIT=${1:-600} "$root/tools/install-packages" t >"$t/out" 2>&1 4>&- 5<&- &
  script=$!
  exec 3<"$t/out"
  out=""
}
# Reads the script's output until a line holds text or the output ends.
read_until() {
  while IFS= read -r line <&3; do
    out="$out$line
"
    case $line in *"$1"*) return 0 ;; esac
  done
  return 1
}
finish() {  # reads the rest; the script's exit code in rc
  while IFS= read -r line <&3; do out="$out$line
"; done
  exec 3<&-
  wait "$script"
  rc=$?
}

expected_calls="-o DPkg::Lock::Timeout=600 update -q
-o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends zeva-test-absent-package"

kinds="flock"
if command -v python3 >/dev/null 2>&1; then kinds="$kinds posix"; else echo "no python3: the POSIX lock is not tried"; fi
for kind in $kinds; do
  case="$kind lock, then free"
  hold "$kind"
  start
  if read_until "waiting for it"; then
    case $out in *"$lock is locked"*) ;; *) fail "the message does not name the lock: $out" ;; esac
    [ ! -e "$t/calls" ] || fail "apt-get ran while the lock was held: $(cat "$t/calls")"
  else
    fail "no word of waiting: $out"
  fi
  release
  finish
  [ "$rc" -eq 0 ] || fail "exit code $rc: $out"
  [ "$(cat "$t/calls" 2>/dev/null)" = "$expected_calls" ] || fail "apt-get calls: $(cat "$t/calls" 2>/dev/null)"
  case $out in *"free again"*) ;; *) fail "not told that the wait is over: $out" ;; esac
done

case="the lock stays held"
hold flock
start 1
finish
release
[ "$rc" -eq 2 ] || fail "exit code $rc, not 2"
case $out in *"error: the package manager is still in use ($lock is locked)"*"apt-get install -y zeva-test-absent-package"*) ;;
  *) fail "no error naming the lock and the command: $out" ;; esac
[ ! -e "$t/calls" ] || fail "apt-get ran: $(cat "$t/calls")"

case="no lock held"
start
finish
[ "$rc" -eq 0 ] || fail "exit code $rc: $out"
case $out in *"waiting"*) fail "waited without a lock: $out" ;; esac
[ "$(cat "$t/calls" 2>/dev/null)" = "$expected_calls" ] || fail "apt-get calls: $(cat "$t/calls" 2>/dev/null)"

[ "$failures" -eq 0 ] && echo "all cases passed"
exit $((failures > 0))
