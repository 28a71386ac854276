#!/usr/bin/env bash
# kvat in another project's build: installs the build folder BUILD into a
# scratch prefix, then builds copies of this consumer project against it and
# checks kvat_add_texts as a user meets it, in parts that CTest runs as tests
# of their own (ConsumerProject.*, label package), each in its own copy:
#   install       BUILD installed into the scratch prefix, the example compiled
#                 there by hand and the compiled translations expected; every
#                 other part needs it first.
#   makefiles, ninja
#                 the good source with that generator: the compiled file is
#                 the one kvat makes by hand, the source tree stays clean,
#                 nothing is rebuilt when nothing changed, a touched reference
#                 file compiles again, the compiled files install, two sources
#                 that share a reference file both compile. Where BUILD has
#                 po2kvat, kvat_add_translations as well: the bytes of each
#                 language's compiled file, what a touched PO file rebuilds,
#                 the template and the merge as a translator runs them, and
#                 kvat_add_preview's page.
#   capital-reference
#                 a source beside a reference file of the same name in
#                 capitals reads the one kvat reads.
#   errors-makefiles, errors-ninja
#                 a source with an error fails the build with kvat's
#                 diagnostics in the form editors link to
#                 (path:line:column: error: message), naming the source the
#                 writer edits (and, for a missing text, which kvat logs
#                 nowhere, no log); so does a translation with an error.
#   refused       the calls of kvat_add_translations the configuration
#                 refuses (a package without the translation tools among
#                 them), where BUILD has po2kvat.
#   unreferenced  a source without its reference file stops the
#                 configuration, named whole.
#   subdirectory-makefiles, subdirectory-ninja
#                 with kvat's source tree KVAT_SOURCE_DIR: the good source's
#                 checks with kvat pulled in by add_subdirectory, beside
#                 targets of the project's own named as projects commonly name
#                 theirs; there it installs its own files only, and kvat's too
#                 with KVAT_INSTALL=ON (subdirectory-ninja).
#
#   tests/consumer/run.sh BUILD [KVAT_SOURCE_DIR]
#       every part in turn, in a scratch folder removed at the end;
#   tests/consumer/run.sh --part PART STATE BUILD [KVAT_SOURCE_DIR]
#       one part. The part install makes the scratch folder and writes its
#       name into the file STATE, where the other parts find it; the part
#       clean removes it.
set -euo pipefail
# As many build jobs as the machine has processors, for either generator.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)}

usage() {
  echo "usage: $0 BUILD [KVAT_SOURCE_DIR]" >&2
  echo "       $0 --part PART STATE BUILD [KVAT_SOURCE_DIR]" >&2
  exit 2
}
part=all
if [ "${1-}" = --part ]; then
  [ $# -ge 4 ] && [ $# -le 5 ] || usage
  part=$2
  state=$3
  shift 3
elif [ $# -lt 1 ] || [ $# -gt 2 ]; then
  usage
fi
build=$(cd "$1" && pwd)
kvat_source=${2:+$(cd "$2" && pwd)}
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "FAILED ($part): $*" >&2
  exit 1
}

translations=OFF
if [ -e "$build/po2kvat/po2kvat" ]; then
  translations=ON
fi

# The part install: BUILD in the prefix, the example compiled by hand with
# the installed kvat, for comparison, and the compiled translations expected.
part_install() {
  cmake --install "$build" --prefix "$prefix" >/dev/null
  if [ $translations = OFF ]; then
    echo "== $build has no po2kvat (built without libgettextpo): translations not checked"
  fi
  mkdir "$by_hand"
  cp "$here/texts/game.txt" "$here/texts/game.ref" "$by_hand/"
  (cd "$by_hand" && "$prefix/bin/kvat" game.txt >/dev/null) || fail "kvat by hand"

  # The translations as the program must get them, in code page 850 (866 for
  # Russian): the length word, then texts 1, 2 (empty) and 3. The French
  # farewell is fuzzy, so it is the English one unless fuzzy translations are
  # taken; the Russian one is untranslated.
  mkdir "$expected"
  printf '\x20\x00Bereit?\nTaste dr\x81cken.\0\0Tsch\x81s.\0' >"$expected/de.cxt"
  printf '\x1b\x00\xb7 vous !\nUne touche.\0\0Bye.\0' >"$expected/fr.cxt"
  printf '\x21\x00\xb7 vous !\nUne touche.\0\0\xb7 bient\x93t.\0' >"$expected/fr-fuzzy.cxt"
  printf '\x1f\x00\x83\xae\xe2\xae\xa2\xeb?\n\x8d\xa0\xa6\xac\xa8\xe2\xa5 \xaa\xab\xa0\xa2\xa8\xe8\xe3.\0\0Bye.\0' >"$expected/ru.cxt"
}

# The compiled translations in the build folder $1.
check_translations() {
  cmp "$expected/de.cxt" "$1/game_translations/de/GAME.CXT" || fail "German GAME.CXT"
  cmp "$expected/fr.cxt" "$1/game_translations/fr/GAME.CXT" || fail "French GAME.CXT"
  cmp "$expected/ru.cxt" "$1/game_translations/ru/GAME.CXT" || fail "Russian GAME.CXT, in code page 866"
  cmp "$expected/fr-fuzzy.cxt" "$1/preview_translations/fr/GAME.CXT" || fail "French GAME.CXT with fuzzy texts"
  printf '\x0f\x00Gr\x94\xe1e: zu gro\xe1\0' | cmp - "$1/utf8_translations/de/UMLAUT.CXT" ||
    fail "the German UMLAUT.CXT, from a template and a translated source in UTF-8, is not in code page 850"
  grep -qF 'Größe: zu groß[End]' "$1/utf8_translations/de/umlaut.txt" || fail "the translated umlaut.txt is not UTF-8"
  grep -qF '<section id="t0003">' "$1/game_preview/game.txt.html" || fail "no page of game.txt's boxes"
  grep -qF '<span class="state translated">translated</span> <span class="place">' "$1/game_preview/de/game.txt.html" ||
    fail "no page of game.txt's boxes beside the German translations"
  # The Russian texts drawn in code page 866, the untranslated one as the original.
  sed 's/<[^>]*>//g' "$1/game_preview/ru/game.txt.html" | grep -qF 'Готовы?' || fail "the Russian page does not draw code page 866"
  grep -qF '<span class="state untranslated">' "$1/game_preview/ru/game.txt.html" ||
    fail "the Russian page does not show the untranslated text"
  # The UTF-8 source drawn in the code page 850 its lines were turned into.
  sed 's/<[^>]*>//g' "$1/umlaut_preview/umlaut.txt.html" | grep -qF 'Größe: Übermäßig' ||
    fail "the page of the UTF-8 source does not draw its text"
}

# The translator's round in the build folder $1: the template written on
# request, a text of the original changed, the PO files merged with the new
# template (the changed text turns fuzzy, so the build shows the new
# original); then the project copy is restored.
check_translator_round() {
  local folder=$1
  echo "== the template and the merge"
  cmake --build "$folder" --target game_translations-pot || fail "the target game_translations-pot"
  msgfmt -c -o /dev/null "$project/po/game.pot" 2>"$scratch/msgfmt.log" || {
    cat "$scratch/msgfmt.log"
    fail "game.pot does not pass msgfmt -c"
  }
  grep -q '^msgctxt "0003"' "$project/po/game.pot" || fail "game.pot has no entry for text 3"
  grep -qx '#: texts/game.txt:7' "$project/po/game.pot" || fail "game.pot does not name texts/game.txt as the project does"
  sed -i 's/^Press a key\.\[End\]/Press any key.[End]/' "$project/texts/game.txt"
  cmake --build "$folder" --target game_translations-merge || fail "the target game_translations-merge"
  grep -qx '"Press any key\."' "$project/po/game.pot" || fail "the merge did not write the template first"
  msgattrib --only-fuzzy "$project/po/de.po" | grep -qx '"Press any key\."' ||
    fail "the changed text is not fuzzy in de.po"
  [ -z "$(find "$project" -name '*~')" ] || fail "the merge left a backup"
  cmake --build "$folder" 2>&1 | tee "$scratch/merged.log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "the build after the merge"
  printf '\x1f\x00Ready?\nPress any key.\0\0Tsch\x81s.\0' | cmp - "$folder/game_translations/de/GAME.CXT" ||
    fail "German GAME.CXT after the merge: the fuzzy text is not the new original"
  rm -rf "$project/po" "$project/texts"
  cp -R "$here/po" "$here/texts" "$project/"
}

# Builds the consumer in folder $1 with the configure arguments that follow
# and checks the good source's compiled file and what a second build does.
check_good_source() {
  local folder=$scratch/$1
  shift
  echo "== configure and build ($folder)"
  cmake -S "$project" -B "$folder" -DWITH_TRANSLATIONS=$translations "$@" >"$scratch/configure.log" 2>&1 || {
    cat "$scratch/configure.log"
    fail "configure"
  }
  cmake --build "$folder" 2>&1 | tee "$scratch/build.log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "build of the good source"
  local compiled=$folder/game_texts/texts/GAME.CXT
  cmp "$by_hand/GAME.CXT" "$compiled" || fail "GAME.CXT differs from kvat's by hand"
  [ -s "$folder/shared_texts/texts/AB.CXT" ] && [ -s "$folder/shared_texts/texts/AB.CAT" ] ||
    fail "ab.txt and ab.dat, which share AB.REF, did not both compile"
  printf '\x11\x00Gr\x94\xe1e: \x9aberm\x84\xe1ig\0' | cmp - "$folder/utf8_texts/texts/UMLAUT.CXT" ||
    fail "UMLAUT.CXT, from a source in UTF-8, is not in code page 850"
  if [ -n "$(find "$project" -iname '*.cxt' -o -iname '*.cer' -o -name '*.pot' -o -name '*~')" ]; then
    fail "compiled files, logs or templates in the source tree"
  fi
  if [ $translations = ON ]; then
    check_translations "$folder"
    # Not a whole line: the build's jobs run side by side, and one's message
    # may come before another's line feed.
    grep -qF "$project/po/de.po: 2 translated messages." "$scratch/build.log" ||
      fail "no summary of de.po in the build's output"
    # fr.po still holds a text the game no longer has.
    grep -qF "$project/po/fr.po:32: warning: msgctxt \"0004\" names no text of" "$scratch/build.log" ||
      fail "po2kvat's warning is not in the form editors link to"
  fi

  local before
  before=$(stat -c %y "$compiled")
  echo "== build again, nothing changed"
  cmake --build "$folder" 2>&1 | tee "$scratch/again.log"
  if grep -q "Compiling t" "$scratch/again.log" || [ "$(stat -c %y "$compiled")" != "$before" ]; then
    fail "an unchanged source or translation was compiled again"
  fi

  # Past the file system's time resolution, so that the touch is seen.
  sleep 1
  touch "$project/texts/game.ref"
  echo "== build after touching the reference file"
  cmake --build "$folder" 2>&1 | tee "$scratch/touched.log"
  grep -q "Compiling texts .*game.txt" "$scratch/touched.log" || fail "a touched reference file did not rebuild"
  [ "$(stat -c %y "$compiled")" != "$before" ] || fail "GAME.CXT was not written again"
  cmp "$by_hand/GAME.CXT" "$compiled" || fail "GAME.CXT differs after the rebuild"

  if [ $translations = ON ]; then
    grep -q "Compiling translation .*fr.po" "$scratch/touched.log" ||
      fail "a touched reference file did not compile the translations again"
    sleep 1
    touch "$project/po/de.po"
    echo "== build after touching de.po"
    cmake --build "$folder" 2>&1 | tee "$scratch/touched-po.log"
    grep -q "Compiling translation .*de.po" "$scratch/touched-po.log" || fail "a touched de.po did not rebuild"
    if grep -q "fr\.po\|Compiling texts" "$scratch/touched-po.log"; then
      fail "a touched de.po compiled more than German"
    fi
    check_translations "$folder"
  fi

  cmake --install "$folder" --prefix "$folder/installed" >/dev/null
  cmp "$by_hand/GAME.CXT" "$folder/installed/share/game/GAME.CXT" || fail "installed GAME.CXT"
  if [ $translations = ON ]; then
    cmp "$expected/de.cxt" "$folder/installed/share/game/de/GAME.CXT" || fail "installed German GAME.CXT"
    cmp "$expected/fr.cxt" "$folder/installed/share/game/fr/GAME.CXT" || fail "installed French GAME.CXT"
    check_translator_round "$folder"
  fi
}

need_ninja() {
  command -v ninja >/dev/null || fail "Ninja is needed (Debian: ninja-build)"
}

part_makefiles() {
  check_good_source installed-package -G "Unix Makefiles" -DCMAKE_PREFIX_PATH="$prefix"
}

part_ninja() {
  need_ninja
  check_good_source installed-package-ninja -G Ninja -DCMAKE_PREFIX_PATH="$prefix"
}

part_capital_reference() {
  # kvat reads game.ref for game.txt even when GAME.REF stands beside it; the
  # build must read the same one. This GAME.REF requires nothing, so text 1 of
  # game.txt would be refused against it.
  echo "== build beside a reference file of the same name in capitals"
  cp -R "$here" "$scratch/two-references"
  printf '\0\0' >"$scratch/two-references/texts/GAME.REF"
  cmake -S "$scratch/two-references" -B "$scratch/two-references-build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DWITH_TRANSLATIONS=$translations >/dev/null
  cmake --build "$scratch/two-references-build" >"$scratch/two-references.log" 2>&1 || {
    cat "$scratch/two-references.log"
    fail "the build read GAME.REF where kvat reads game.ref"
  }
  cmp "$by_hand/GAME.CXT" "$scratch/two-references-build/game_texts/texts/GAME.CXT" ||
    fail "GAME.CXT beside GAME.REF differs from kvat's by hand"
}

# Each of kvat's errors as "<the writer's source>:<line>:<column>: error: ...",
# also one whose quoted line holds a semicolon, a bracket and a backslash.
part_errors() {
  local generator=$1
  echo "== configure and build with a source that has an error ($generator)"
  bad=$scratch/bad-${generator// /-}
  cmake -S "$project" -B "$bad" -G "$generator" -DCMAKE_PREFIX_PATH="$prefix" -DWITH_BROKEN_TEXTS=ON \
    -DWITH_TRANSLATIONS=$translations >/dev/null
  if cmake --build "$bad" --target menu_texts >"$scratch/bad.log" 2>&1; then
    cat "$scratch/bad.log"
    fail "the build of a source with an error succeeded"
  fi
  cat "$scratch/bad.log"
  grep -qxF "$project/broken/menu.txt:6:11: error: line 1 of text 0002 has 21 characters, at most 10" \
    "$scratch/bad.log" || fail "the first error is not in the form editors link to"
  grep -qxF "$project/broken/menu.txt:5:1: note: text 0002 declares its limits here: [0002:020:010:002]" \
    "$scratch/bad.log" || fail "the first error's note is not at its header"
  grep -qxF "$project/broken/menu.txt:8:1: error: \"[Menu; see C:\\\" begins with \"[\" but is no header [NNNN:AAA:BBB:CCC] and no [End]" \
    "$scratch/bad.log" || fail "the second error is not in the form editors link to"
  # The rest of the text is checked: its budget is passed at "Quit".
  grep -qxF "$project/broken/menu.txt:7:1: error: text 0002 has 26 characters with its line feeds, at most 22" \
    "$scratch/bad.log" || fail "the rest of the text was not checked"
  grep -qxF "$project/broken/menu.txt: 3 errors; $bad/menu_texts/broken/MENU.CXT not written" "$scratch/bad.log" ||
    fail "kvat's summary is not in the output"
  if grep -q "MENU.TXT" "$scratch/bad.log"; then fail "the source is named in capitals"; fi
  grep -qF "kvat could not compile $project/broken/menu.txt;" "$scratch/bad.log" ||
    fail "the failure does not name the writer's source"
  [ -f "$bad/menu_texts/broken/MENU.CER" ] || fail "no error log beside the copy"
  # A missing text has no line and leaves no log: the failure names no log.
  if cmake --build "$bad" --target missing_texts >"$scratch/missing.log" 2>&1; then
    cat "$scratch/missing.log"
    fail "the build of a source that lacks a required text succeeded"
  fi
  cat "$scratch/missing.log"
  grep -qxF "$project/broken/missing/menu.txt: error: text 0002 is missing: $bad/missing_texts/broken/missing/menu.ref requires it" \
    "$scratch/missing.log" || fail "the missing text is not in the form editors link to"
  grep -qxF "$bad/missing_texts/broken/missing/menu.ref: note: record 2 requires [0002:020:010:002]" \
    "$scratch/missing.log" || fail "the missing text's record is not told"
  grep -qxF "kvat could not compile $project/broken/missing/menu.txt" "$scratch/missing.log" ||
    fail "the failure of a source that left no log speaks of one"

  if [ $translations = ON ]; then
    echo "== build a translation that has an error ($generator)"
    if cmake --build "$bad" --target broken_translations >"$scratch/bad-po.log" 2>&1; then
      cat "$scratch/bad-po.log"
      fail "the build of a translation with an error succeeded"
    fi
    cat "$scratch/bad-po.log"
    [ "$(grep -cF "line 2 of text 0001 has 31 characters, at most 20" "$scratch/bad-po.log")" = 1 ] ||
      fail "po2kvat's error is not told once"
    grep -qxF "$project/broken/nl.po:18: error: line 2 of text 0001 has 31 characters, at most 20" \
      "$scratch/bad-po.log" || fail "po2kvat's error is not in the form editors link to, at the msgstr"
    grep -qxF "po2kvat could not write the texts of $project/broken/nl.po" "$scratch/bad-po.log" ||
      fail "the failure does not name the PO file"
    [ ! -e "$bad/broken_translations/nl/GAME.CXT" ] || fail "a GAME.CXT of the translation with an error"
  fi
}

part_errors_makefiles() {
  part_errors "Unix Makefiles"
}

part_errors_ninja() {
  need_ninja
  part_errors Ninja
}

part_refused() {
  if [ $translations = OFF ]; then
    echo "$build has no po2kvat (built without libgettextpo): no translations to refuse"
    exit 77
  fi
  # Calls the configuration refuses, each with the message it must give: a
  # kvat built without libgettextpo (no translation tools) among them.
  echo "== kvat_add_translations refused when the project is configured"
  package=$(dirname "$(find "$prefix" -name kvat_translations.cmake)")
  game=$project/texts/game.txt
  de=$project/po/de.po
  while IFS='|' read -r name setup call message; do
    mkdir "$scratch/$name"
    printf '%s\n%s\n%b\n%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(refused LANGUAGES NONE)' "$setup" \
      "kvat_add_translations(game_translations $call)" >"$scratch/$name/CMakeLists.txt"
    if cmake -S "$scratch/$name" -B "$scratch/$name/build" >"$scratch/$name.log" 2>&1; then
      fail "$name: the configuration accepted kvat_add_translations($call)"
    fi
    grep -qF "$message" "$scratch/$name.log" || {
      cat "$scratch/$name.log"
      fail "$name: no message \"$message\""
    }
  done <<CASES
no-tools|add_executable(kvat::kvat IMPORTED)\ninclude($package/kvat_translations.cmake)|TEMPLATE $game PO $de|this kvat comes without po2kvat and kvat2po
no-template|find_package(kvat CONFIG REQUIRED PATHS $package)|PO $de|no TEMPLATE given for game_translations
no-po-file|find_package(kvat CONFIG REQUIRED PATHS $package)|TEMPLATE $game PO $project/po/xx.po|$project/po/xx.po: error: no such PO file
one-language-twice|find_package(kvat CONFIG REQUIRED PATHS $package)|TEMPLATE $game PO $de $de|$de: error: a second PO file for the language de in game_translations
CASES
}

part_unreferenced() {
  # A source without its reference file stops the configuration with the
  # source named whole, in a folder whose name has blanks too.
  echo "== configure with a source that has no reference file"
  unreferenced="$scratch/with blanks/project"
  mkdir -p "$scratch/with blanks"
  cp -R "$here" "$unreferenced"
  rm "$unreferenced/texts/game.ref"
  if cmake -S "$unreferenced" -B "$scratch/unreferenced-build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DWITH_TRANSLATIONS=$translations >"$scratch/unreferenced.log" 2>&1; then
    cat "$scratch/unreferenced.log"
    fail "a source without its reference file configured"
  fi
  cat "$scratch/unreferenced.log"
  grep -qxF "$unreferenced/texts/game.txt: error: no reference file GAME.REF beside it" "$scratch/unreferenced.log" ||
    fail "the source without a reference file is not named in the form editors link to"
}

# The parts subdirectory-*: kvat's source tree pulled in by add_subdirectory.
need_kvat_source() {
  [ -n "$kvat_source" ] || fail "the part $part needs kvat's source tree: $0 --part $part STATE BUILD KVAT_SOURCE_DIR"
}

part_subdirectory_makefiles() {
  need_kvat_source
  check_good_source subdirectory -G "Unix Makefiles" -DKVAT_SOURCE_DIR="$kvat_source"
}

part_subdirectory_ninja() {
  need_kvat_source
  need_ninja
  check_good_source subdirectory-ninja -G Ninja -DKVAT_SOURCE_DIR="$kvat_source"
  # The project installs its own files only, unless it asks for kvat's.
  installed=$(cd "$scratch/subdirectory-ninja/installed" && find . -type f | LC_ALL=C sort)
  own_files="./share/game/AB.CAT
./share/game/AB.CXT
./share/game/GAME.CXT"
  if [ $translations = ON ]; then
    own_files="./share/game/AB.CAT
./share/game/AB.CXT
./share/game/GAME.CXT
./share/game/de/GAME.CXT
./share/game/fr/GAME.CXT
./share/game/ru/GAME.CXT"
  fi
  [ "$installed" = "$own_files" ] || fail "a project that adds kvat's source tree installed: $installed"
  echo "== the same project with KVAT_INSTALL=ON"
  cmake -S "$project" -B "$scratch/subdirectory-ninja" -DKVAT_INSTALL=ON >/dev/null
  cmake --build "$scratch/subdirectory-ninja" >/dev/null
  cmake --install "$scratch/subdirectory-ninja" --prefix "$scratch/with-kvat" >/dev/null
  kvat_files="bin/kvat bin/kvatref share/doc/kvat/copyright lib/cmake/kvat/kvat-config.cmake
    lib/cmake/kvat/kvat_translations.cmake share/game/GAME.CXT"
  if [ $translations = ON ]; then
    kvat_files="$kvat_files bin/kvat2po bin/po2kvat share/game/de/GAME.CXT"
  fi
  for file in $kvat_files; do
    [ -f "$scratch/with-kvat/$file" ] || fail "KVAT_INSTALL=ON did not install $file"
  done
}

parts=(makefiles ninja capital-reference errors-makefiles errors-ninja unreferenced)
if [ $translations = ON ]; then parts+=(refused); fi
if [ -n "$kvat_source" ]; then parts+=(subdirectory-makefiles subdirectory-ninja); fi

# Runs the part $part in a folder of its own in the scratch folder $shared,
# with a copy of the project of its own.
run_part() {
  prefix=$shared/prefix
  by_hand=$shared/by-hand
  expected=$shared/expected
  if [ "$part" = install ]; then
    part_install
    return
  fi
  [ -d "$by_hand" ] || fail "no install in $shared: the part install comes first"
  scratch=$shared/$part
  rm -rf "$scratch"
  mkdir "$scratch"
  cp -R "$here" "$scratch/project"
  project=$scratch/project
  "part_${part//-/_}"
  echo "consumer project, $part: all checks passed"
}

case $part in
  all)
    shared=$(mktemp -d)
    trap 'rm -rf "$shared"' EXIT
    for part in install "${parts[@]}"; do run_part; done
    ;;
  install)
    # A scratch folder of the run's own, never one another user could have
    # put in place; the last run's goes.
    if [ -s "$state" ]; then rm -rf "$(cat "$state")"; fi
    shared=$(mktemp -d)
    printf '%s\n' "$shared" >"$state"
    run_part
    ;;
  clean)
    if [ -s "$state" ]; then rm -rf "$(cat "$state")"; fi
    rm -f "$state"
    ;;
  *)
    declare -F "part_${part//-/_}" >/dev/null || usage
    [ -s "$state" ] || fail "no $state: the part install comes first"
    shared=$(cat "$state")
    run_part
    ;;
esac
