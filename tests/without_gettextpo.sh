#!/usr/bin/env bash
# kvat2po, po2kvat and kvatview need gettext's libgettextpo: configured with
# it out of reach, the configure step says that they are left out and why,
# and the build gives the other programs without them.
#
#   tests/without_gettextpo.sh
set -euo pipefail

source=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The folders that hold the library's header and the library itself are
# taken out of every search.
header=$(echo '#include <gettext-po.h>' | ${CXX:-c++} -x c++ -M - 2>/dev/null | tr ' \\' '\n\n' | grep 'gettext-po\.h$' || true)
library=$(realpath -m "$(${CXX:-c++} -print-file-name=libgettextpo.so)")
ignored="$(dirname "$library")"
if [ -n "$header" ]; then ignored="$ignored;$(dirname "$header")"; fi

cmake -S "$source" -B "$scratch/build" -DKVAT_BUILD_TESTS=OFF "-DCMAKE_IGNORE_PATH=$ignored" \
  >"$scratch/configure.log" 2>&1 || {
  cat "$scratch/configure.log"
  fail "configure"
}
cat "$scratch/configure.log"
# CMake wraps its warnings: the words are compared with the lines joined.
tr -s ' \n' '  ' <"$scratch/configure.log" | grep -qF "libgettextpo (Debian: libgettextpo-dev)" ||
  fail "no word of libgettextpo"
tr -s ' \n' '  ' <"$scratch/configure.log" | grep -qF "kvat2po, po2kvat and kvatview are not built" || fail "no word of the tools"

cmake --build "$scratch/build" -j"$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)" >"$scratch/build.log" 2>&1 || {
  cat "$scratch/build.log"
  fail "build"
}
for program in kvat/kvat kvatref/kvatref unkvat/unkvat; do
  [ -x "$scratch/build/$program" ] || fail "no $program"
done
for program in kvat2po/kvat2po po2kvat/po2kvat kvatview/kvatview; do
  [ ! -e "$scratch/build/$program" ] || fail "$program was built"
done
echo "without libgettextpo: the other programs built, kvat2po, po2kvat and kvatview left out"
