// File names that ignore letter case, as on DOS, on any host.
#pragma once

#include <cstddef>

// Makes `typed` the spelling in which the user typed the name that the
// program's files are named after (kvat's source name before it is
// upper-cased); nullptr, the default, for none. resolveDosName then looks up
// that name upper-cased, and every name made from it by replacing some of its
// last three characters, in the typed spelling first: each character as
// typed, a replaced letter in the letter case of the one it replaces. `typed`
// must stay valid while names are resolved.
void setTypedName(const char* typed);

// Writes to `out` (room for the length of `name` plus its NUL) the name under
// which the host knows `name`. Each path component is looked up in this
// order: as the user typed it (see setTypedName; otherwise as given), then
// upper-cased, then as the one entry of its folder that equals it when ASCII
// letter case is ignored (the smallest in byte order when several do).
// Components without such an entry stay as given, so a file about to be
// created gets the given name. Hosts whose file system already ignores case
// copy the name unchanged.
void resolveDosName(const char* name, char* out);

// True when two names are equal when the ASCII letters a-z and A-Z are taken
// as the same; every other byte must be equal.
bool equalIgnoringAsciiCase(const char* left, const char* right);

// The spelling of `name` as the user typed it (see setTypedName), written to
// `out` (room for the length of `name` plus its NUL): `name` itself when no
// typed name is set or `name` is not made from it.
void typedSpelling(const char* name, char* out);
