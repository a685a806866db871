// Saving a JSON value, or a raw text value, to a local file.
#pragma once

#include <string_view>

#include "base/error.h"
#include "subsystems/tov/server/models/requests.h"

namespace vantrel::tov {

inline constexpr std::string_view kSaveRawUnsupported =
    "save_raw only supports string, number, boolean, or null content";

// Writes `content` as indented JSON (two blanks a level, one member or element a line,
// ": " after keys, no line break at the end) to `path` (decoded), creating its missing
// parent folders first. The file is replaced whole or not at all.
ErrorOr<void> save_json_file(const IfsSave& request);

// Writes `content` to `path` (decoded): a string as it is, a number or boolean as its JSON
// text, null as an empty file; an array or object fails with kSaveRawUnsupported. The parent
// folders are created first, also when the content is then refused.
ErrorOr<void> save_raw_file(const IfsSaveRaw& request);

}  // namespace vantrel::tov
