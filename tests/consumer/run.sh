#!/usr/bin/env bash
# kvat in another project's build: installs the build folder BUILD into a
# scratch prefix, then builds a copy of this consumer project against it and
# checks kvat_add_texts as a user meets it: the compiled file is the one kvat
# makes by hand, the source tree stays clean, nothing is rebuilt when nothing
# changed, a touched reference file compiles again, the compiled files
# install, two sources that share a reference file both compile, and a
# source with an error fails the build with kvat's messages, each error also
# in the form editors link to (path:line: error: message), naming the source
# the writer edits (and, for a missing text, which kvat logs nowhere, no
# log); a source without its reference file stops the configuration, named
# whole. Each build is done with Makefiles and with Ninja.
# With a second argument, kvat's source tree, the same project is also built
# with kvat pulled in by add_subdirectory: there it installs its own files
# only, and kvat's too with KVAT_INSTALL=ON.
#
#   tests/consumer/run.sh BUILD [KVAT_SOURCE_DIR]
set -euo pipefail
# As many build jobs as a shared machine allows, for either generator.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-8}

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD [KVAT_SOURCE_DIR]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
kvat_source=${2:+$(cd "$2" && pwd)}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
cp -R "$here" "$scratch/project"
project=$scratch/project

# The example compiled by hand with the installed kvat, for comparison.
mkdir "$scratch/by-hand"
cp "$project/texts/game.txt" "$project/texts/game.ref" "$scratch/by-hand/"
(cd "$scratch/by-hand" && "$prefix/bin/kvat" game.txt >/dev/null) || fail "kvat by hand"

# Builds the consumer in folder $1 with the configure arguments that follow
# and checks the good source's compiled file and what a second build does.
check_good_source() {
  local folder=$scratch/$1
  shift
  echo "== configure and build ($folder)"
  cmake -S "$project" -B "$folder" "$@" >"$scratch/configure.log" 2>&1 || {
    cat "$scratch/configure.log"
    fail "configure"
  }
  cmake --build "$folder" 2>&1 | tee "$scratch/build.log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "build of the good source"
  local compiled=$folder/game_texts/texts/GAME.CXT
  cmp "$scratch/by-hand/GAME.CXT" "$compiled" || fail "GAME.CXT differs from kvat's by hand"
  [ -s "$folder/shared_texts/texts/AB.CXT" ] && [ -s "$folder/shared_texts/texts/AB.CAT" ] ||
    fail "ab.txt and ab.dat, which share AB.REF, did not both compile"
  if [ -n "$(find "$project" -iname '*.cxt' -o -iname '*.cer')" ]; then
    fail "compiled files or logs in the source tree"
  fi

  local before
  before=$(stat -c %y "$compiled")
  echo "== build again, nothing changed"
  cmake --build "$folder" 2>&1 | tee "$scratch/again.log"
  if grep -q "Compiling texts" "$scratch/again.log" || [ "$(stat -c %y "$compiled")" != "$before" ]; then
    fail "an unchanged source was compiled again"
  fi

  # Past the file system's time resolution, so that the touch is seen.
  sleep 1
  touch "$project/texts/game.ref"
  echo "== build after touching the reference file"
  cmake --build "$folder" 2>&1 | tee "$scratch/touched.log"
  grep -q "Compiling texts .*game.txt" "$scratch/touched.log" || fail "a touched reference file did not rebuild"
  [ "$(stat -c %y "$compiled")" != "$before" ] || fail "GAME.CXT was not written again"
  cmp "$scratch/by-hand/GAME.CXT" "$compiled" || fail "GAME.CXT differs after the rebuild"

  cmake --install "$folder" --prefix "$folder/installed" >/dev/null
  cmp "$scratch/by-hand/GAME.CXT" "$folder/installed/share/game/GAME.CXT" || fail "installed GAME.CXT"
}

command -v ninja >/dev/null || fail "Ninja is needed (Debian: ninja-build)"
check_good_source installed-package -G "Unix Makefiles" -DCMAKE_PREFIX_PATH="$prefix"
check_good_source installed-package-ninja -G Ninja -DCMAKE_PREFIX_PATH="$prefix"

# kvat reads game.ref for game.txt even when GAME.REF stands beside it; the
# build must read the same one. This GAME.REF requires nothing, so text 1 of
# game.txt would be refused against it.
echo "== build beside a reference file of the same name in capitals"
cp -R "$here" "$scratch/two-references"
printf '\0\0' >"$scratch/two-references/texts/GAME.REF"
cmake -S "$scratch/two-references" -B "$scratch/two-references-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/two-references-build" >"$scratch/two-references.log" 2>&1 || {
  cat "$scratch/two-references.log"
  fail "the build read GAME.REF where kvat reads game.ref"
}
cmp "$scratch/by-hand/GAME.CXT" "$scratch/two-references-build/game_texts/texts/GAME.CXT" ||
  fail "GAME.CXT beside GAME.REF differs from kvat's by hand"

# Each of kvat's errors also as "<the writer's source>:<line>: error: ...",
# also one whose quoted line holds a semicolon, a bracket and a backslash.
for generator in "Unix Makefiles" Ninja; do
  echo "== configure and build with a source that has an error ($generator)"
  bad=$scratch/bad-${generator// /-}
  cmake -S "$project" -B "$bad" -G "$generator" -DCMAKE_PREFIX_PATH="$prefix" -DWITH_BROKEN_TEXTS=ON >/dev/null
  if cmake --build "$bad" >"$scratch/bad.log" 2>&1; then
    cat "$scratch/bad.log"
    fail "the build of a source with an error succeeded"
  fi
  cat "$scratch/bad.log"
  grep -qF " MENU.TXT(6): Error: in text 0002, line too long:" "$scratch/bad.log" || fail "kvat's message is not in the output"
  grep -qxF "$project/broken/menu.txt:6: error: in text 0002, line too long: This line is too long" "$scratch/bad.log" ||
    fail "the first error is not in the form editors link to"
  grep -qxF "$project/broken/menu.txt:8: error: Syntax error in line [Menu; see C:\\" "$scratch/bad.log" ||
    fail "the second error is not in the form editors link to"
  grep -qF "kvat could not compile $project/broken/menu.txt;" "$scratch/bad.log" ||
    fail "the failure does not name the writer's source"
  [ -f "$bad/menu_texts/broken/MENU.CER" ] || fail "no error log beside the copy"
  # A missing text has no line and leaves no log: the failure names no log.
  if cmake --build "$bad" --target missing_texts >"$scratch/missing.log" 2>&1; then
    cat "$scratch/missing.log"
    fail "the build of a source that lacks a required text succeeded"
  fi
  cat "$scratch/missing.log"
  grep -qxF "$project/broken/missing/menu.txt: error: missing text 2  ([0002:020:010:002])" "$scratch/missing.log" ||
    fail "the missing text is not in the form editors link to"
  grep -qxF "kvat could not compile $project/broken/missing/menu.txt" "$scratch/missing.log" ||
    fail "the failure of a source that left no log speaks of one"
done

# A source without its reference file stops the configuration with the
# source named whole, in a folder whose name has blanks too.
echo "== configure with a source that has no reference file"
unreferenced="$scratch/with blanks/project"
mkdir -p "$scratch/with blanks"
cp -R "$here" "$unreferenced"
rm "$unreferenced/texts/game.ref"
if cmake -S "$unreferenced" -B "$scratch/unreferenced-build" -DCMAKE_PREFIX_PATH="$prefix" >"$scratch/unreferenced.log" 2>&1; then
  cat "$scratch/unreferenced.log"
  fail "a source without its reference file configured"
fi
cat "$scratch/unreferenced.log"
grep -qxF "$unreferenced/texts/game.txt: error: no reference file GAME.REF beside it" "$scratch/unreferenced.log" ||
  fail "the source without a reference file is not named in the form editors link to"

if [ -n "$kvat_source" ]; then
  check_good_source subdirectory -G "Unix Makefiles" -DKVAT_SOURCE_DIR="$kvat_source"
  check_good_source subdirectory-ninja -G Ninja -DKVAT_SOURCE_DIR="$kvat_source"
  # The project installs its own files only, unless it asks for kvat's.
  installed=$(cd "$scratch/subdirectory-ninja/installed" && find . -type f | sort)
  [ "$installed" = "./share/game/AB.CAT
./share/game/AB.CXT
./share/game/GAME.CXT" ] || fail "a project that adds kvat's source tree installed: $installed"
  echo "== the same project with KVAT_INSTALL=ON"
  cmake -S "$project" -B "$scratch/subdirectory-ninja" -DKVAT_INSTALL=ON >/dev/null
  cmake --build "$scratch/subdirectory-ninja" >/dev/null
  cmake --install "$scratch/subdirectory-ninja" --prefix "$scratch/with-kvat" >/dev/null
  for file in bin/kvat bin/kvatref share/doc/kvat/copyright lib/cmake/kvat/kvat-config.cmake share/game/GAME.CXT; do
    [ -f "$scratch/with-kvat/$file" ] || fail "KVAT_INSTALL=ON did not install $file"
  done
fi

echo "consumer project: all checks passed"
