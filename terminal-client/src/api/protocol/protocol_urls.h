// The URLs of the four requests: the base URL as the user gave it, followed by the page path (and
// before it the session id), with the query pairs appended to whatever query the base carries.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace tuiostrel {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// base + "/ostrel/ostrel.aspx"
vantrel::ErrorOr<std::string> sign_on_url(std::string_view base);
// base + "/" + session + "/ostrel/ostrel.aspx" with "session", "func" (empty), "transLationMode".
vantrel::ErrorOr<std::string> screen_url(std::string_view base, std::string_view session);
// ... with "session" and "ping" = "true".
vantrel::ErrorOr<std::string> ping_url(std::string_view base, std::string_view session);
// ... with "session", "func" (empty) and "close" = "on".
vantrel::ErrorOr<std::string> close_url(std::string_view base, std::string_view session);

// Parses `text` as a URL and appends the pairs, form-encoded, to its query.
vantrel::ErrorOr<std::string> url_with_query(const std::string& text, const QueryPairs& pairs);

}  // namespace tuiostrel
