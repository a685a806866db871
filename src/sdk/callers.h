// Who calls the SDK commands: the main window's page, for the applications it hosts. Every SDK
// command is named "application_..."; names there that have no row are refused to other pages
// too. The program's own commands are called by its own two pages, the main window's and the
// splash window's.
#pragma once

#include <array>
#include <string_view>

#include "shell/dispatch/command_row.h"
#include "sdk/texts.h"

namespace vantrel::sdk {

inline constexpr std::string_view command_prefix = "application_";
inline constexpr std::array<std::string_view, 1> caller_webviews{"main"};
inline constexpr dispatch::CallerRule callers{caller_webviews};
// For the commands that act on the calling window.
inline constexpr dispatch::CallerRule window_callers{caller_webviews, /*takes_window=*/true};
// The commands of the main window alone that refuse other pages with a text of their own.
inline constexpr dispatch::CallerRule manager_callers{caller_webviews, false, texts::management_only_in_shell};
inline constexpr dispatch::CallerRule manager_window_callers{caller_webviews, true, texts::management_only_in_shell};
inline constexpr dispatch::CallerRule theme_callers{caller_webviews, false, texts::theme_only_from_shell};

inline constexpr std::array<std::string_view, 2> own_page_webviews{"main", "splash"};
inline constexpr dispatch::CallerRule own_pages{own_page_webviews};
// For the program's commands that act on the calling window.
inline constexpr dispatch::CallerRule own_windows{own_page_webviews, /*takes_window=*/true};

}  // namespace vantrel::sdk
