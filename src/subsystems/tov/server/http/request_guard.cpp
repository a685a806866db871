#include "subsystems/tov/server/http/request_guard.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>

#include "base/text/utf8.h"
#include "base/url/origin.h"
#include "subsystems/tov/server/http/router.h"

namespace vantrel::tov {

namespace http = boost::beast::http;

namespace {

// The scheme of the program's own pages. The package scheme ("vantrel-ui"), the asset
// protocol ("asset") and opaque origins ("null") serve code of installed packages: they are
// foreign origins like any web page.
constexpr std::string_view kAppScheme = "vantrel-app";

std::set<std::string> configured_origins() {
    std::set<std::string> out;
    const char* env = std::getenv("TOV_ALLOWED_ORIGINS");
    if (env == nullptr) return out;
    std::string_view list(env);
    std::size_t start = 0;
    while (start <= list.size()) {
        auto comma = list.find(',', start);
        auto item = text::trim_ascii(list.substr(start, comma == std::string_view::npos ? list.npos : comma - start));
        start = comma == std::string_view::npos ? list.size() + 1 : comma + 1;
        if (auto o = normalize_origin(item)) out.insert(*o);
    }
    return out;
}

bool host_allowed(std::string_view host) {
    auto h = text::lower_ascii(host);
    return h == "127.0.0.1:4875" || h == "localhost:4875";
}

bool scheme_is_app(std::string_view scheme) { return scheme == kAppScheme; }

// The origins of the server's own pages, at the names it answers to: the only pages it serves
// are the agent's artifacts, which are untrusted and may choose their own referrer policy.
bool is_servers_own_origin(std::string_view origin) {
    constexpr std::string_view scheme = "http://";
    return origin.starts_with(scheme) && host_allowed(origin.substr(scheme.size()));
}

// What a browser says of a request: the page it names and what the load is for. A local
// program sends none of these headers.
struct BrowserSignals {
    const http::fields& headers;

    [[nodiscard]] std::optional<std::string_view> raw(std::string_view name) const {
        auto found = headers.find(name);
        if (found == headers.end()) return std::nullopt;
        return std::string_view(found->value().data(), found->value().size());
    }
    [[nodiscard]] std::string lower(std::string_view name) const { return text::lower_ascii(raw(name).value_or("")); }

    [[nodiscard]] bool has_fetch_metadata() const {
        return std::ranges::any_of(headers, [](const auto& field) {
            return text::lower_ascii(std::string_view(field.name_string().data(), field.name_string().size()))
                .starts_with("sec-fetch-");
        });
    }
    [[nodiscard]] bool from_browser() const {
        return raw("origin") || raw("referer") || has_fetch_metadata();
    }
    // A load of a document of the browser's own (a typed address, a window opened at the
    // server, a redirect to it): it has no origin to admit, whoever made it.
    [[nodiscard]] bool document_load() const {
        return lower("sec-fetch-mode") == "navigate" || lower("sec-fetch-site") == "none";
    }
    // Whether the load is one that only a page's own code makes: a fetch, XHR or EventSource
    // ("empty") or a WebSocket, each with Origin, or a classic script load (the JSONP form of
    // the "callback(...)" replies, and importScripts), whose code the page runs and which could
    // call the server with the page's Origin anyway. Origin and Referer name the page in whose
    // context the browser loads, never the party that chose the target: a third party's image,
    // style sheet, font or frame on the page, its redirect, its style sheet's CORS loads
    // (mask-image, shape-outside, @font-face) and the preload links on its answers all come with
    // the page's Referer, the CORS ones with the page's Origin. So every other destination is
    // refused whatever its Origin, and so are module scripts (CORS mode: the replies are classic
    // scripts) and an "empty" load without Origin (a beacon, no-cors fetch, preload or prefetch).
    [[nodiscard]] bool page_code_request() const {
        if (!has_fetch_metadata()) return true;  // nothing tells what the load is for
        const std::string dest = lower("sec-fetch-dest");
        if (dest == "empty" || dest == "websocket") return raw("origin").has_value();
        return dest == "script" && lower("sec-fetch-mode") == "no-cors";
    }
    // A request of a media framework's own, made for what a media file names: GStreamer's HTTP
    // source (for "icy://" and "icyx://") and its RTSP-over-HTTP tunnel ("rtsph://") open their
    // own connections from a web process, without WebKit's network stack, so they carry no
    // Origin, Referer or Sec-Fetch-*. These are the marks they do carry; no local program of
    // ours, curl or a script sends any of them.
    [[nodiscard]] bool from_media_framework() const {
        return lower("user-agent").starts_with("gstreamer") || raw("icy-metadata") || raw("x-sessioncookie") ||
               lower("accept").find("application/x-rtsp-tunnelled") != std::string::npos;
    }
};

// The routes a browser may load of its own, or for any allowed page: the ping and the artifacts
// that agent answers link.
bool open_to_browsers(std::string_view path) {
    const auto route = match_route(http::verb::get, path);
    return route.outcome == RouteMatch::Outcome::found &&
           (route.id == RouteId::debug_ping || route.id == RouteId::api_artifact);
}

// An origin of the schemes the server serves at all: http, https and our app scheme.
std::optional<std::string> served_origin(const std::optional<url::BrowserOrigin>& origin) {
    if (!origin) return std::nullopt;
    if (origin->scheme != "http" && origin->scheme != "https" && !scheme_is_app(origin->scheme)) return std::nullopt;
    return origin->text();
}

}  // namespace

std::optional<std::string> normalize_origin(std::string_view text) {
    return served_origin(url::parse_origin(text::trim_ascii(text)));
}

std::optional<std::string> referer_origin(std::string_view referer) {
    return served_origin(url::origin_of_url(text::trim_ascii(referer)));
}

AllowedOrigins::AllowedOrigins() : configured_(configured_origins()) {}

bool AllowedOrigins::add(std::string_view origin) {
    auto parsed = url::parse_origin(text::trim_ascii(origin));
    auto normalized = served_origin(parsed);
    if (!normalized || scheme_is_app(parsed->scheme)) return false;
    std::lock_guard lock(mutex_);
    registered_.insert(*normalized);
    return true;
}

bool AllowedOrigins::allows(std::string_view origin) const {
    const auto parsed = url::parse_origin(origin);
    if (!parsed) return false;
    if (scheme_is_app(parsed->scheme)) return true;
    if ((parsed->scheme == "http" || parsed->scheme == "https") && parsed->is_loopback()) return true;
    const std::string normalized = parsed->text();
    if (configured_.contains(normalized)) return true;
    std::lock_guard lock(mutex_);
    return registered_.contains(normalized);
}

GuardDecision check_request(const AllowedOrigins& origins, const http::fields& headers, std::string_view path) {
    GuardDecision d;
    auto refuse = [&](std::string_view why) {
        d.refusal = why;
        return d;
    };
    auto host = headers.find(http::field::host);
    if (host == headers.end() || !host_allowed(host->value())) return refuse("request refused: host not allowed");

    const BrowserSignals browser{headers};
    const bool open_route = open_to_browsers(path);
    if (!open_route && browser.from_media_framework()) return refuse(kMediaFrameworkRefused);
    d.from_browser = browser.from_browser();
    if (!d.from_browser) {
        d.allowed = true;  // a local program
        return d;
    }
    if (browser.document_load() && !open_route) return refuse(kNotPageRequestRefused);

    const auto origin_header = browser.raw("origin");
    const auto referer_header = browser.raw("referer");
    if (!origin_header && !referer_header) {
        // No page is named: the browser's own document load, or a request of the server's own
        // origin ("same-origin"); either reaches only the open routes.
        const std::string site = browser.lower("sec-fetch-site");
        if (!open_route || (site != "none" && site != "same-origin")) return refuse(kOriginRefused);
        d.allowed = true;
        return d;
    }
    std::optional<std::string> origin = origin_header ? normalize_origin(*origin_header) : referer_origin(*referer_header);
    if (!origin) return refuse(kOriginRefused);
    if (is_servers_own_origin(*origin) ? !open_route : !origins.allows(*origin)) return refuse(kOriginRefused);
    if (!open_route && !browser.page_code_request()) return refuse(kNotPageRequestRefused);
    d.allowed = true;
    d.origin = std::move(origin);
    d.origin_header = origin_header.has_value();
    return d;
}

}  // namespace vantrel::tov
