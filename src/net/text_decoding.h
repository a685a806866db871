// Turning the bytes of a response body into UTF-8 text by the charset of its Content-Type.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::net {

// The value of the "charset" parameter of a media type ("text/html; charset=\"latin1\"" gives
// latin1), quotes removed; nothing when there is none.
std::optional<std::string> charset_parameter(std::string_view content_type);

// Decodes `bytes` as the encoding of that canonical name (see encoding_for_label) into UTF-8;
// malformed sequences become U+FFFD.
std::string decode_as(std::string_view bytes, std::string_view encoding);

// The text of a response body: a byte-order mark decides the encoding and is dropped;
// otherwise the charset of `content_type` decides, UTF-8 when it is missing or unknown.
std::string decode_response_text(std::string_view body, std::string_view content_type);

}  // namespace vantrel::net
