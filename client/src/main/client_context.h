// The configuration the client's shell is started with: identity, the windows "main" (hidden,
// 1920 x 1080, its developer tools available, the View menu above its page) and "splash"
// (540 x 350, frameless, centred, shown at once), the application menu and the pages compiled
// into the program. Constants only.
#pragma once

#include <string_view>

#include "shell/app_config.h"

namespace vantrel::client {

inline constexpr std::string_view product_name = "Vantrel client";
inline constexpr std::string_view application_identifier = "dev.vantrel.Client";
inline constexpr std::string_view program_name = "vantrel-client";
inline constexpr std::string_view client_version = "1.0.1";
// The page the main window shows instead of an address it does not load.
inline constexpr std::string_view error_page = "unsupported-server.html";

[[nodiscard]] shell::AppConfig generated_client_context();

}  // namespace vantrel::client
