#!/usr/bin/env bash
# Builds Dalwick with AddressSanitizer and UBSan and runs the whole test suite,
# then each drop-file reader's fuzz target for a short, bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --preset sanitize
if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh
fi
