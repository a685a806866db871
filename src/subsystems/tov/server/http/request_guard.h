// Who may talk to the local server. Requests must name the server itself in Host (no DNS
// rebinding). A request from a browser (Origin, Referer or any Sec-Fetch-* header) must come from
// an allowed origin, its Origin or else its Referer's: loopback origins, the program's own page
// scheme ("vantrel-app"; package pages, "asset:" pages and "null" are foreign), the origins in
// TOV_ALLOWED_ORIGINS, and the origins that local programs register on "/ready?origin=".
//
// Two routes are open to browsers: "/debug/ping" and "/api/artifacts/{artifact}". Only they take
// a browser's own document load (Sec-Fetch-Mode "navigate" or Sec-Fetch-Site "none") and the
// server's own origin, whose only pages are the agent's untrusted artifacts. On every other route
// a browser request is admitted only as what a page's own code makes (Sec-Fetch-Dest "empty" or
// "websocket" with Origin, or a classic script load, judged by its Origin or else its Referer):
// Origin and Referer name the page that carried a load, not the party that chose its target.
// A request without any Sec-Fetch-* header tells nothing of its load, and its origin decides.
// A media framework's own request (it opens connections of its own from a web process, past the
// browser's network stack) carries none of these headers, but marks of its own; it reaches only
// the two open routes.
#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <boost/beast/http/fields.hpp>

namespace vantrel::tov {

// Why a request was refused.
inline constexpr std::string_view kOriginRefused = "request refused: origin not allowed";
// A browser request of a kind that no page's own code makes: a document load, an image, style,
// font, media or frame load, a module script, a beacon.
inline constexpr std::string_view kNotPageRequestRefused = "request refused: not a page's own request";
inline constexpr std::string_view kMediaFrameworkRefused = "request refused: a media framework's own request";

struct GuardDecision {
    bool allowed = false;
    std::string refusal;                 // the reason, when refused
    std::optional<std::string> origin;   // the allowed browser origin
    bool origin_header = false;          // `origin` came from an Origin header (not a Referer)
    bool from_browser = false;
};

// The origins allowed besides loopback origins and the program's own page scheme: those listed
// in TOV_ALLOWED_ORIGINS (read when the set is made) and those registered since.
class AllowedOrigins {
public:
    AllowedOrigins();
    AllowedOrigins(const AllowedOrigins&) = delete;
    AllowedOrigins& operator=(const AllowedOrigins&) = delete;

    // Registers the origin of a server page that a local program (vantrel-client) will show;
    // it stays allowed for the life of the set. False when it is not an http(s) origin.
    bool add(std::string_view origin);
    bool allows(std::string_view normalized_origin) const;

private:
    std::set<std::string> configured_;
    mutable std::mutex mutex_;
    std::set<std::string> registered_;
};

// `path` is the request target without its query.
GuardDecision check_request(const AllowedOrigins& origins, const boost::beast::http::fields& headers,
                            std::string_view path);

// "scheme://host[:port]" in lower case, or nothing for text that is not exactly an http(s) or
// app-scheme origin (see browser_origin.h).
std::optional<std::string> normalize_origin(std::string_view text);
// The origin of a Referer URL, by the same rule.
std::optional<std::string> referer_origin(std::string_view url);

}  // namespace vantrel::tov
