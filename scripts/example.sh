#!/usr/bin/env bash
# Installs what is needed, builds the module and the stand-in host, and runs
# the example session.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target example_session
./build/release/examples/example_session
