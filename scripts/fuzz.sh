#!/usr/bin/env bash
# Builds the drop-file readers' and the line codecs' fuzz targets (clang, libFuzzer, AddressSanitizer
# and UBSan; the fuzz preset) and runs each for a short, bounded time on a seed
# corpus of the drop-file fixtures. Fails when a target crashes.
# DALWICK_FUZZ_SECONDS sets the time per target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${DALWICK_FUZZ_SECONDS:-20}"
fixtures=tests/fixtures/dropfiles

targets=()
for source in $(git ls-files '*_fuzz.cpp'); do
  targets+=("$(basename "$source" .cpp)")
done

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work="$PWD/build/fuzz/fuzzing"
mkdir -p "$work/artifacts"
failed=0
for target in "${targets[@]}"; do
  corpus="$work/corpus/$target"
  mkdir -p "$corpus"
  # The drop-file fixtures seed every target; the line codecs take any bytes.
  cp "$fixtures"/* "$corpus"/
  # The PCBOARD.SYS target reads PCBOARD.SYS and the users file from one input.
  cat "$fixtures/pcboard.sys" "$fixtures/users.pcb" >"$corpus/pcboard.sys+users.pcb"
  log="$work/$target.log"
  if build/fuzz/bin/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=8192 -artifact_prefix="$work/artifacts/$target-" "$corpus" >"$log" 2>&1; then
    runs=$(grep -o 'Done [0-9]* runs' "$log" | grep -o '[0-9]*' || echo 0)
    echo "fuzz $target: ${seconds}s, ${runs} runs ($((runs / seconds)) a second), no crash"
  else
    echo "fuzz $target: CRASH (see $log and $work/artifacts)" >&2
    tail -n 40 "$log" >&2
    failed=1
  fi
done
exit "$failed"
