// Window and webview label patterns: matched against the whole label, "*" standing for any
// run of characters (also none).
#pragma once

#include <string_view>

namespace vantrel::capabilities {

bool glob_matches(std::string_view pattern, std::string_view text);

}  // namespace vantrel::capabilities
