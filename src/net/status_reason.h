// The standard reason phrases of HTTP status codes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::net {

// "Not Found" for 404; nothing for a code without a standard phrase.
std::optional<std::string_view> reason_phrase(long status);

// "404 Not Found"; a code without a standard phrase gives "599 <unknown status code>".
std::string status_with_reason(long status);

}  // namespace vantrel::net
