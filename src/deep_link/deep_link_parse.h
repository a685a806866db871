// Reading one "vantrel:" link. The exact text is read: percent-escapes are never decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "deep_link/platform_client_launch.h"

namespace vantrel::deep_link {

// The launch a link asks for; nothing for a link of another scheme (the prefixes "vantrel://"
// and "vantrel:" are case-sensitive), for the authentication route ("auth/" after any leading
// slashes), for an empty payload or an empty server.
//
// The payload (the rest after the prefix, trimmed, trailing "/" removed) is decoded when it is
// strict Base64 of UTF-8 text, then split at the first "$" into server and title; without "$"
// (or with an empty title) the title is the server. Neither text is judged here: see
// check_client_launch.
std::optional<PlatformClientLaunch> parse_deep_link(std::string_view url);

// Whether a link is of the authentication route: the callback of an external login
// (vantrel://auth/<provider>?client_uuid=<uuid>&...).
bool is_login_callback(std::string_view url);

// The command line that hands a login callback to tov-subsystem on its standard input,
// {"event":"login","url":<the link>} with its line feed; none for any other link.
std::optional<std::string> login_callback_line(std::string_view url);

}  // namespace vantrel::deep_link
