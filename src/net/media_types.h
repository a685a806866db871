// Media types guessed from file names, by the common table of types by extension: for the
// parts of uploaded forms and for the files that the private schemes serve.
#pragma once

#include <string_view>

namespace vantrel::net {

// The media type of the file name's extension (after its last dot, unless that dot starts the
// name), matched without regard to case; "application/octet-stream" when the name has no
// extension or an unknown one.
std::string_view media_type_for_file_name(std::string_view file_name);

}  // namespace vantrel::net
