// The encoding labels of the WHATWG Encoding Standard.
#pragma once

#include <optional>
#include <string_view>

namespace vantrel::net {

// The canonical encoding name for a label ("latin1" -> "windows-1252", "utf8" -> "UTF-8"),
// after trimming ASCII white space and ignoring case; nothing for an unknown label.
std::optional<std::string_view> encoding_for_label(std::string_view label);

}  // namespace vantrel::net
