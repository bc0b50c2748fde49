#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under Wine in the build's own Wine prefix, made once
# (under a lock, so tests started at the same time do not make it twice).
#   wine-run.sh PREFIX PROGRAM [ARG...]
# With ZEVA_WINE_TEMPLATE set to a made prefix, a missing PREFIX is made as a
# copy of it (files linked, the registry copied): a test with a display of
# its own needs a prefix of its own, as all programs in one prefix share
# the desktop of the first.
set -eu
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine maps Unix file names through the locale's character set: without a
# UTF-8 locale (none set, or C) a name with an umlaut cannot be made or read.
# The tests set it themselves instead of taking the caller's.
unset LANGUAGE LC_CTYPE LC_MESSAGES LC_COLLATE LC_NUMERIC LC_TIME LC_MONETARY
export LANG=C.UTF-8 LC_ALL=C.UTF-8
if [ ! -f "$prefix/system.reg" ] && [ -n "${ZEVA_WINE_TEMPLATE:-}" ] && [ -f "$ZEVA_WINE_TEMPLATE/system.reg" ]; then
  mkdir -p "$prefix"
  # A temporary file the template's server drops meanwhile is no loss.
  cp -al "$ZEVA_WINE_TEMPLATE/." "$prefix/" 2>/dev/null || true
  rm -f "$prefix"/*.tmp
  for f in "$ZEVA_WINE_TEMPLATE"/*.reg "$ZEVA_WINE_TEMPLATE"/.update-timestamp; do
    [ -e "$f" ] && cp --remove-destination "$f" "$prefix/"
  done
fi
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
