// A list of bytes as JSON text, written straight into the text without a value tree: each byte
// a number 0 to 255 in decimal, comma-separated, in brackets ("[104,105]"). The events that
// carry output ("application://terminal", "application://process") are written this way.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vantrel::json {

void append_byte_list(std::string& out, std::span<const std::byte> bytes);
void append_byte_list(std::string& out, std::string_view bytes);

}  // namespace vantrel::json
