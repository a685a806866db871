// The configuration vantrel's shell is started with: identity, the two windows, and the
// pages compiled into the program. Constants only.
#pragma once

#include "shell/app_config.h"

namespace vantrel::startup {

inline constexpr std::string_view product_name = "Vantrel";
inline constexpr std::string_view application_identifier = "dev.vantrel.Vantrel";

[[nodiscard]] shell::AppConfig built_in_configuration();

}  // namespace vantrel::startup
