#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every check:
# format, the test suite, the Debian package (built, installed, started and
# removed), the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
jobs=$(nproc)
fuzz_seconds=${QUARVEL_FUZZ_SECONDS:-30}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

echo "== format"
git ls-files '*.cpp' '*.h' | xargs -r clang-format-14 --dry-run -Werror

echo "== layers"
bash scripts/check-layers.sh
bash scripts/check-state.sh

echo "== CUPS server with a PDF queue (loopback only)"
bash scripts/start-cups-pdf.sh || echo "no CUPS PDF queue: the printing test on it skips"

echo "== mosquitto broker for the publishing tests (loopback only)"
bash scripts/start-mosquitto.sh >/dev/null || echo "no mosquitto broker: the publishing tests start their own"

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300 | tee "$logs/plain"

echo "== Debian packages: build, lintian, install, run, purge"
bash scripts/package-check.sh build

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARVEL_SANITIZE=address,undefined \
  -DQUARVEL_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600 | tee "$logs/sanitized"

echo "== fuzz (${fuzz_seconds} s per target)"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUARVEL_BUILD_FUZZ=ON -DQUARVEL_BUILD_TESTS=OFF -DQUARVEL_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_all
for target in build-fuzz/bin/fuzz_*; do
  [ -x "$target" ] || continue
  corpus=$(mktemp -d)
  "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 "$corpus" 2>&1 | tail -n 3
  rm -rf "$corpus"
done
echo "== all checks passed"
# One closing line for both test runs: ctest's own summary says "out of N".
total=$(cat "$logs/plain" "$logs/sanitized" |
  sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' |
  awk '{failed += $1; total += $2} END {print total - failed, failed}')
echo "tests: ${total% *} passed, ${total#* } failed"
