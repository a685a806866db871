#include "subsystems/tov/server/http/request_guard.h"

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

// A browser's load of a document of its own (a typed address, a window opened at the server, a
// redirect to it): it has no origin to admit, whoever made it.
bool is_document_load(const http::fields& headers) {
    auto value_of = [&](std::string_view name) {
        auto found = headers.find(name);
        return found == headers.end() ? std::string() : text::lower_ascii(found->value());
    };
    return value_of("sec-fetch-mode") == "navigate" || value_of("sec-fetch-site") == "none";
}

// The routes a person may open in a browser: the ping and the artifacts that agent answers link.
bool open_to_document_loads(std::string_view path) {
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
    auto host = headers.find(http::field::host);
    if (host == headers.end() || !host_allowed(host->value())) {
        d.refusal = "request refused: host not allowed";
        return d;
    }
    if (is_document_load(headers) && !open_to_document_loads(path)) {
        d.from_browser = true;
        d.refusal = "request refused: origin not allowed";
        return d;
    }
    auto origin_header = headers.find(http::field::origin);
    auto referer_header = headers.find(http::field::referer);
    auto fetch_site = headers.find("sec-fetch-site");
    std::string site = fetch_site == headers.end() ? "" : text::lower_ascii(fetch_site->value());
    if (origin_header == headers.end() && referer_header == headers.end()) {
        if (site.empty() || site == "none" || site == "same-origin") {
            d.allowed = true;
            d.from_browser = !site.empty();
            return d;
        }
        d.from_browser = true;
        d.refusal = "request refused: origin not allowed";
        return d;
    }
    d.from_browser = true;
    std::optional<std::string> origin = origin_header != headers.end() ? normalize_origin(origin_header->value())
                                                                       : referer_origin(referer_header->value());
    if (!origin || !origins.allows(*origin)) {
        d.refusal = "request refused: origin not allowed";
        return d;
    }
    d.allowed = true;
    d.origin = std::move(origin);
    d.origin_header = origin_header != headers.end();
    return d;
}

}  // namespace vantrel::tov
