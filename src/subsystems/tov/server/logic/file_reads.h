// Reading a local file whole, as text or as bytes.
#pragma once

#include <string>

#include "subsystems/tov/server/models/requests.h"

namespace vantrel::tov {

// The content of the file `path` (decoded) as UTF-8 text; empty when the file cannot be
// opened or is not valid UTF-8. A read that fails part way gives what was read before.
// Never fails: the reply cannot tell an empty file from a missing one.
std::string read_file_text(const IfsPost& request);

// The bytes of the file `path` (decoded); empty when it cannot be opened, the bytes read so
// far when reading fails part way. Never fails.
std::string read_file_bytes(const IfsPost& request);

}  // namespace vantrel::tov
