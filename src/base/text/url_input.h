// URL text cleaned the way a browser cleans what it is given before it reads it as a URL.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::text {

// Leading and trailing C0 controls and spaces dropped, every tab, LF and CR removed.
inline std::string cleaned_url_input(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    return out;
}

}  // namespace vantrel::text
