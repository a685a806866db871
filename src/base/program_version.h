// The program's own version: the built-in configuration, the settings view and the command
// line of the client window program all carry this one text.
#pragma once

#include <string_view>

namespace vantrel {

inline constexpr std::string_view kProgramVersion = "1.0.4";

}  // namespace vantrel
