// Plain text replacement.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::text {

// Every occurrence of `from` (not empty) replaced by `to`, scanning left to right; text that
// a replacement put in is not searched again.
inline std::string replace_every(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace vantrel::text
