#!/usr/bin/env bash
# Fails when an include runs upward: a lower layer reaching a higher one. The
# build refuses such an include too (each library sees only its own folder and
# its dependencies'); this check says which file and which layers, before a
# build. Layers from the ground up: common; platform's base, keys, screen,
# files, line, process, terminal, attach; record, console, dropfile, session,
# door. The manager and the protocol driver stand on platform and common only.
# Tests, fuzz targets, fixtures and benchmarks may reach wherever they test.
set -euo pipefail
cd "$(dirname "$0")/.."
layer_of() {
  case "$1" in
    platform/*/*) printf '%s' "${1%/*}" ;;
    *) printf '%s' "${1%%/*}" ;;
  esac
}
up=$(git ls-files '*.cpp' '*.h' | grep -v -E '(_test|_fuzz)\.cpp$|_fixture\.h$|_rig\.h$|^tests/|^bench/' |
  while read -r f; do
    from=$(layer_of "$f")
    grep -n -E '^#include "[a-z_]+/' "$f" | while IFS= read -r line; do
      target=$(printf '%s' "$line" | sed -E 's/^[0-9]+:#include "([^"]+)".*/\1/')
      printf '%s %s %s\n' "$from" "$(layer_of "$target")" "$f:${line%%:*}"
    done
  done |
  awk 'BEGIN { n = split("common platform/base platform/keys platform/screen platform/files " \
                         "platform/line platform/process platform/terminal platform/attach " \
                         "record console dropfile session door", L, " ")
               for (i = 1; i <= n; i++) r[L[i]] = i }
       $1 == $2 { next }
       $1 == "manager" || $1 == "driver" {
         if ($2 != "common" && $2 !~ /^platform\//) print $3 " (" $1 " -> " $2 ")"; next }
       ($1 in r) && ($2 == "manager" || $2 == "driver" || !($2 in r) || r[$2] > r[$1]) {
         print $3 " (" $1 " -> " $2 ")" }')
if [ -n "$up" ]; then
  echo "Includes that run upward (a lower layer reaching a higher one):"
  echo "$up"
  exit 1
fi
echo "layers: no include runs upward"
