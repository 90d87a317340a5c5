#!/usr/bin/env bash
# Builds Dalwick with AddressSanitizer and UBSan, runs each drop-file reader's
# fuzz target for a short, bounded time, then the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh
fi
ctest --preset sanitize
scripts/check-package.sh
