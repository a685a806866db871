// Whole-text glob matching where "*" stands for any run of characters (none included) and
// every other character for itself. Used for window and webview labels and URL scopes.
#pragma once

#include <string_view>

namespace vantrel::text {

[[nodiscard]] bool glob_matches(std::string_view pattern, std::string_view text);

}  // namespace vantrel::text
