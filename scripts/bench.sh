#!/usr/bin/env bash
# Builds the release preset and runs every benchmark, printing its figures:
# first the door's own (CPU while waiting at the question, X/Y/Zmodem through
# the door on a pty, a socket and a telnet line, the flag search against grep,
# start-up to the first byte, the echo on a telnet and a UTF-8 line against a
# raw socket, an attached viewer), then every other bench program. A benchmark that fails is reported and the
# rest still run; the script's status is then 1.
#
#   scripts/bench.sh            the full figures (a few minutes)
#   scripts/bench.sh --quick    shorter waits and fewer rounds
set -uo pipefail
cd "$(dirname "$0")/.."
quick=0
[ "${1:-}" = "--quick" ] && quick=1

scripts/install-deps.sh || exit 1
cmake --preset release >/dev/null || exit 1
cmake --build --preset release || exit 1
bin=build/release/bin
export DALWICK_BIN_DIR="$PWD/$bin"

if ((quick)); then
  door=("bench_door_wait 5" "bench_transfers 256 20 3" "bench_flag_search 3 200000 1000000"
        "bench_door_startup 21" "bench_line_echo 2000" "bench_attach 3 1000")
else
  door=("bench_door_wait 30" "bench_transfers 1024 20 5" "bench_flag_search 7 200000 1000000"
        "bench_door_startup 51" "bench_line_echo 20000" "bench_attach 10 4000")
fi

failed=0
run() {
  echo
  echo "== $*"
  "$bin/$1" "${@:2}"
  local status=$?
  if ((status != 0)); then
    echo "(failed: $1 ended with status $status)"
    failed=1
  fi
}

for line in "${door[@]}"; do
  # shellcheck disable=SC2086
  run $line
done
for program in "$bin"/bench_*; do
  name=$(basename "$program")
  case " ${door[*]} " in
    *" $name "*) continue ;;
  esac
  run "$name"
done
exit "$failed"
