// The configuration vantrel's shell is started with: identity, the two windows, and the
// pages compiled into the program. Constants only.
#pragma once

#include "shell/app_config.h"

namespace vantrel::startup {

inline constexpr std::string_view product_name = "Vantrel";
inline constexpr std::string_view application_identifier = "dev.vantrel.Vantrel";
// The program's name: the tray icon's id and the name of its private folder.
inline constexpr std::string_view program_name = "vantrel";
// The scheme of the URLs that open the program ("vantrel://...").
inline constexpr std::string_view deep_link_scheme = "vantrel";

[[nodiscard]] shell::AppConfig built_in_configuration();

}  // namespace vantrel::startup
