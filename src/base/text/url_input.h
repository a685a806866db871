// URL text cleaned the way a browser cleans what it is given before it reads it as a URL.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::text {

// Leading and trailing C0 controls and spaces dropped, every tab, LF and CR removed.
std::string cleaned_url_input(std::string_view text);

}  // namespace vantrel::text
