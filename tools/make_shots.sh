#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the README's pictures in docs/ (or in the folder given) with
# zeva-shot (build it first: make; `make shots` does both). Each picture is
# taken in a fresh folder holding the shipped settings and the demonstration
# test tools/shots/mathe7b.seq.
#   tools/make_shots.sh [FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shot=${ZEVA_SHOT:-$root/build/zeva-shot}
out=$(mkdir -p "${1:-$root/docs}" && cd "${1:-$root/docs}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

take() {  # take NAME [zeva-shot arguments...]
  local name=$1
  shift
  rm -rf "${work:?}"/*
  cp "$root/dist/NUTZER40.DAT" "$root/tools/shots/mathe7b.seq" "$work"
  (cd "$work" && "$shot" --png "$out/$name.png" "$@")
  echo "$out/$name.png"
}

take title
take grade-distribution --script "$root/tools/shots/grade-distribution.keys"
take points-grid --script "$root/tools/shots/points-grid.keys"
