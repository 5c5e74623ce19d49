#!/usr/bin/env bash
# Builds the test variant and runs every test: host (GoogleTest through ctest), front-end
# logic (node --test), and page tests in Chromium and in the real host under Xvfb.
# Ends with one summary line "summary: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test || { echo "summary: 0 passed, 1 failed"; exit 1; }

mkdir -p test-results
passed=0
failed=0
count() { passed=$((passed + $1)); failed=$((failed + $2)); }

echo "== host tests (ctest)"
ctest --test-dir build/test --output-on-failure -j"$(nproc)" 2>&1 | tee test-results/ctest.log
line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' test-results/ctest.log | tail -1)
if [ -n "$line" ]; then
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  count $((total - bad)) "$bad"
else
  count 0 1
fi

run_node_tests() {  # name, log, command…
  local name=$1 log=$2
  shift 2
  echo "== $name"
  "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  local pass fail
  pass=$(grep -E '^# pass [0-9]+' "$log" | tail -1 | awk '{print $3}')
  fail=$(grep -E '^# fail [0-9]+' "$log" | tail -1 | awk '{print $3}')
  if [ -z "$pass" ]; then count 0 1; return; fi
  count "$pass" "$fail"
  if [ "$status" -ne 0 ] && [ "$fail" -eq 0 ]; then count 0 1; fi
}

mapfile -t web_tests < <(find tests/web -name '*.test.mjs' | sort)
if [ ${#web_tests[@]} -gt 0 ]; then
  run_node_tests "front-end logic (node --test)" test-results/web.log node --test "${web_tests[@]}"
fi

# -noreset: an X server that resets when its last client leaves (a host ending or restarting
# itself) drops the connections still being opened, and a window query fails.
mapfile -t page_tests < <(find tests/e2e -name '*.test.mjs' | sort)
if [ ${#page_tests[@]} -gt 0 ]; then
  run_node_tests "page tests (Chromium and the host, under Xvfb)" test-results/e2e.log \
    env NO_AT_BRIDGE=1 BRV_HOST_BINARY="$PWD/build/test/brelvane" \
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" node --test --test-concurrency=1 "${page_tests[@]}"
fi

echo "summary: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
