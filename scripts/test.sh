#!/usr/bin/env bash
# Installs dependencies, builds everything and runs every test, then the sanitizer builds: the
# unit tests under AddressSanitizer/UndefinedBehaviorSanitizer, the fuzz targets and the
# concurrency test under ThreadSanitizer (scripts/test-sanitizers.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh
# The editor tests open real windows: one virtual 1920 x 1080 screen serves the whole run.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)"
bash scripts/test-sanitizers.sh
