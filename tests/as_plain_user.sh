#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs tests of zeva_tests as a user who is not root, as a teacher and most
# developers run them: root may write into a folder without write bits, a
# user may not. Run by root (as CI is), it runs them as nobody with a home of
# its own; run by anyone else, the tests ran as that user already (77: skipped).
#   as_plain_user.sh ZEVA_TESTS GTEST_FILTER
set -eu
tests=$1
filter=$2
[ "$(id -u)" -eq 0 ] || { echo "not root: these tests ran as this user already"; exit 77; }
command -v setpriv >/dev/null 2>&1 || { echo "setpriv missing"; exit 77; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chown nobody "$home"
cd "$home"
env HOME="$home" TMPDIR="$home" \
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$tests" "--gtest_filter=$filter"
