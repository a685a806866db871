// Who calls the program's own commands: its own two pages, the main window's and the splash
// window's.
#pragma once

#include <array>
#include <string_view>

#include "shell/dispatch/command_row.h"

namespace vantrel::boot {

inline constexpr std::array<std::string_view, 2> own_page_webviews{"main", "splash"};
inline constexpr dispatch::CallerRule own_pages{own_page_webviews};
// For the commands that act on the calling window.
inline constexpr dispatch::CallerRule own_windows{own_page_webviews, /*takes_window=*/true};

}  // namespace vantrel::boot
