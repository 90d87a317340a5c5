#!/usr/bin/env bash
# Fails when an include runs upward: a lower layer reaching a higher one.
# Layers from the ground up: common, platform, record, console, dropfile,
# session, door; the manager stands on platform and common only. Tests, fuzz
# targets, fixtures and benchmarks may reach wherever they test.
set -euo pipefail
cd "$(dirname "$0")/.."
up=$(git ls-files '*.cpp' '*.h' | grep -v -E '(_test|_fuzz)\.cpp$|_fixture\.h$|_rig\.h$|^tests/|^bench/' |
  while read -r f; do
    from=${f%%/*}
    grep -n -E '^#include "[a-z_]+/' "$f" | while IFS= read -r line; do
      to=$(printf '%s' "$line" | sed -E 's/^[0-9]+:#include "([a-z_]+)\/.*/\1/')
      printf '%s %s %s\n' "$from" "$to" "$f:${line%%:*}"
    done
  done |
  awk 'BEGIN { n = split("common platform record console dropfile session door", L, " ")
               for (i = 1; i <= n; i++) r[L[i]] = i }
       $1 == $2 { next }
       $1 == "manager" { if ($2 != "platform" && $2 != "common") print $3 " (manager -> " $2 ")"; next }
       ($1 in r) && ($2 == "manager" || (($2 in r) && r[$2] > r[$1])) { print $3 " (" $1 " -> " $2 ")" }')
if [ -n "$up" ]; then
  echo "Includes that run upward (a lower layer reaching a higher one):"
  echo "$up"
  exit 1
fi
echo "layers: no include runs upward"
