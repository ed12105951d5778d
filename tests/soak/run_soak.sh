#!/usr/bin/env bash
# The soak outside the test run: builds soak_pages in the given build folder
# (default build/) and runs it; COUNT (default 2000) pages each way.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" -j4 --target soak_pages
"$build/tests/soak/soak_pages" "${COUNT:-2000}"
