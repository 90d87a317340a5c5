#!/usr/bin/env bash
# Builds the door and runs a local session (dalwick LOCAL) on a small demo flag file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
rm -rf demo/run && mkdir -p demo/run && cp demo/DALWICK.DAT demo/KEY.ZIP demo/run/
cd demo/run
exec ../../build/release/bin/dalwick LOCAL
