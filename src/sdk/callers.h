// Who calls the SDK commands: the main window's page, for the applications it hosts. Every SDK
// command is named "application_..."; names there that have no row are refused to other pages
// too.
#pragma once

#include <array>
#include <string_view>

#include "lib/dispatch/command_row.h"

namespace vantrel::sdk {

inline constexpr std::string_view command_prefix = "application_";
inline constexpr std::array<std::string_view, 1> caller_webviews{"main"};
inline constexpr dispatch::CallerRule callers{caller_webviews};
// For the commands that act on the calling window.
inline constexpr dispatch::CallerRule window_callers{caller_webviews, /*takes_window=*/true};

}  // namespace vantrel::sdk
