// The texts of the "vantrel-ui" scheme: the answers pages see, and the failures of asset
// resolution that only window opening reports.
#pragma once

#include <string_view>

namespace vantrel::packages::texts {

// Bodies of the error answers.
inline constexpr std::string_view method_not_allowed = "method not allowed";
inline constexpr std::string_view invalid_asset_url = "invalid asset URL";
inline constexpr std::string_view sdk_module_not_found = "application SDK module not found";
inline constexpr std::string_view application_asset_not_found = "application asset not found";
inline constexpr std::string_view asset_read_failed = "asset read failed";

// Failures of resolve_application_asset.
inline constexpr std::string_view invalid_application_asset_path = "invalid application asset path";
inline constexpr std::string_view application_asset_missing = "application asset does not exist";
inline constexpr std::string_view application_asset_escapes = "application asset escapes its package";

}  // namespace vantrel::packages::texts
