// The remote servers' session cookie, "sys_sesid".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::tov {

// "sys_sesid=<value>" from the text of a Cookie header, or nothing.
std::optional<std::string> session_cookie_from_header(std::string_view header);

}  // namespace vantrel::tov
