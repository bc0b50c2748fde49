#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs tests of zeva_tests as a user who is not root, as a teacher and most
# developers run them: root may write into a folder without write bits, a
# user may not. Run by root (as CI is), it runs them as nobody with a home of
# its own; run by anyone else, the tests ran as that user already (77: skipped).
# The tests read their fixtures from the source tree: where nobody may not
# read it (a tree in root's home), they cannot run so (77 too).
#   as_plain_user.sh ZEVA_TESTS SOURCE_DIR GTEST_FILTER
set -eu
tests=$1
source=$2
filter=$3
[ "$(id -u)" -eq 0 ] || { echo "not root: these tests ran as this user already"; exit 77; }
command -v setpriv >/dev/null 2>&1 || { echo "setpriv missing"; exit 77; }
as_nobody() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
}
if ! as_nobody test -x "$tests" -a -r "$source/dist/NUTZER40.DAT"; then
  echo "nobody may not read $tests or $source: not run"
  exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chown nobody "$home"
cd "$home"
HOME="$home" TMPDIR="$home" as_nobody "$tests" "--gtest_filter=$filter"
