// Who may talk to the local server. Requests must name the server itself in Host (no DNS
// rebinding); requests from a browser (Origin, Referer, or a Sec-Fetch-Site other than
// "none") must come from an allowed origin: loopback origins, the program's own page scheme
// ("vantrel-app"; package pages, "asset:" pages and "null" are foreign), the origins in
// TOV_ALLOWED_ORIGINS, and the origins that local programs register on "/ready?origin=".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/beast/http/fields.hpp>

namespace vantrel::tov {

struct GuardDecision {
    bool allowed = false;
    std::string refusal;                 // the reason, when refused
    std::optional<std::string> origin;   // the allowed browser origin
    bool origin_header = false;          // `origin` came from an Origin header (not a Referer)
    bool from_browser = false;
};

GuardDecision check_request(const boost::beast::http::fields& headers);

// "scheme://host[:port]" in lower case, or nothing for text that is not exactly an http(s) or
// app-scheme origin (see browser_origin.h).
std::optional<std::string> normalize_origin(std::string_view text);
// The origin of a Referer URL, by the same rule.
std::optional<std::string> referer_origin(std::string_view url);
// Registers the origin of a server page that a local program (vantrel-client) will show;
// it stays allowed until the process exits. False when it is not an http(s) origin.
bool register_allowed_origin(std::string_view origin);
bool origin_allowed(std::string_view normalized_origin);

}  // namespace vantrel::tov
