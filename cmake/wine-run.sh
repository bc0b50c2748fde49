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
