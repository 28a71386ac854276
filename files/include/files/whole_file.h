// A file written whole or not at all, with its failure told: the one way
// kvat writes NAME.CXT and kvatref writes NAME.REF.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "platform/files.h"
#include "platform/replace_file.h"

// Writes `pieces`, one after the other, as the file `name`: beside it and
// renamed over it (see beginReplacement), never over the file whose identity
// is `keep` (nullptr: none). False after the FATAL message, " FATAL Error:
// unable to open file NAME" or " FATAL Error: can't write file NAME"; the
// old file then stands as it was.
bool writeWholeFile(const char* name, std::initializer_list<std::span<const std::uint8_t>> pieces,
                    const FileIdentity* keep, InPlace inPlace);
