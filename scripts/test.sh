#!/usr/bin/env bash
# The whole check: builds Dalwick with AddressSanitizer and UBSan (every
# warning an error), checks the layout against .clang-format and the layers'
# includes, runs the test suite, then each drop-file codec's fuzz target for a
# short, bounded time, and the package check.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-layers.sh
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "layout: every .cpp and .h as .clang-format has it"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
summary=build/sanitize/ctest-summary.log
ctest --preset sanitize 2>&1 | tee "$summary"
if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh
fi
scripts/check-package.sh
# The suite's counts once more, so they close the output.
total=$(sed -nE 's/.* tests failed out of ([0-9]+)$/\1/p' "$summary" | tail -n 1)
failed=$(sed -nE 's/.*, ([0-9]+) tests failed out of [0-9]+$/\1/p' "$summary" | tail -n 1)
skipped=$(grep -cE '\(Skipped\)$' "$summary" || true)
echo "tests: $((total - failed - skipped)) passed, ${failed} failed, ${skipped} skipped"
