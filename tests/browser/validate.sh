#!/usr/bin/env bash
# kvatview's page of each fixture (one with a translation beside it, one in UTF-8) passes
# the HTML validator: no error and no warning from `tidy -errors -q`.
#
#   validate.sh KVATVIEW SCRATCH_FOLDER
#
# Exits 77 (the test is skipped, with its reason in the form ctest's skip list
# reads) where tidy is missing.
set -u
kvatview=$1
scratch=$2
here=$(cd "$(dirname "$0")" && pwd)
examples="$here/../../examples"
if ! command -v tidy >/dev/null 2>&1; then
  printf '%s: Skipped\nno tidy here (Debian: apt-get install tidy)\n[  SKIPPED ] KvatviewPages.PassTheValidator\n' "$0"
  exit 77
fi
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
cp "$here/fixtures/boxes.txt" "$here/fixtures/sides.txt" "$here/fixtures/utf8.txt" "$here/fixtures/sides.de.po" "$examples/demo.txt" "$examples/demo.ref" "$examples/errors.txt" "$examples/errors.ref" \
  "$scratch" || exit 1
status=0
for source in boxes.txt demo.txt errors.txt sides.txt utf8.txt; do
  options=()
  [ "$source" = sides.txt ] && options=(--translation sides.de.po)
  [ "$source" = utf8.txt ] && options=(--charset CP850 --source-charset UTF-8)
  (cd "$scratch" && "$kvatview" "${options[@]}" -o "$source.html" "$source" 2>/dev/null)
  if [ ! -s "$scratch/$source.html" ]; then
    echo "$source: no page written"
    status=1
    continue
  fi
  report=$(tidy -errors -q "$scratch/$source.html" 2>&1)
  if [ -n "$report" ]; then
    printf '%s: tidy finds:\n%s\n' "$source" "$report"
    status=1
  fi
done
[ $status -eq 0 ] && echo "every page passes tidy"
exit $status
