#!/usr/bin/env bash
# The programs build with only CMake and a C++ compiler: configured with
# GoogleTest out of reach, the configure step says that the tests are off and
# why, and the build gives the programs and no test.
#
#   tests/without_googletest.sh
set -euo pipefail

source=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

cmake -S "$source" -B "$scratch/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DKVAT_GOOGLETEST_SOURCE="$scratch/no-googletest" >"$scratch/configure.log" 2>&1 || {
  cat "$scratch/configure.log"
  fail "configure"
}
cat "$scratch/configure.log"
# CMake wraps its warnings: the words are compared with the lines joined.
tr -s ' \n' '  ' <"$scratch/configure.log" | grep -qF "GoogleTest was not found" || fail "no word of GoogleTest"
tr -s ' \n' '  ' <"$scratch/configure.log" | grep -qF "the tests are off" || fail "no word of the tests"

cmake --build "$scratch/build" -j"$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)" >"$scratch/build.log" 2>&1 || {
  cat "$scratch/build.log"
  fail "build"
}
for program in kvat/kvat parclear/parclear scrclear/scrclear; do
  [ -x "$scratch/build/$program" ] || fail "no $program"
done
ctest --test-dir "$scratch/build" -N | grep -q "Total Tests: 0" || fail "tests were configured"
echo "without GoogleTest: the programs built, the tests are off"
