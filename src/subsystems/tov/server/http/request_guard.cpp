#include "subsystems/tov/server/http/request_guard.h"

#include <cstdlib>
#include <mutex>
#include <set>

#include <boost/url/parse.hpp>

#include "base/text/utf8.h"

namespace vantrel::tov {

namespace http = boost::beast::http;

namespace {

// The scheme of the environment's own pages.
constexpr std::string_view kAppSchemes[] = {"vantrel-ui"};

struct RegisteredOrigins {
    std::mutex mutex;
    std::set<std::string> origins;
};
RegisteredOrigins& registered() {
    static RegisteredOrigins r;
    return r;
}

const std::set<std::string>& configured_origins() {
    static const std::set<std::string> origins = [] {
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
    }();
    return origins;
}

bool host_allowed(std::string_view host) {
    auto h = text::lower_ascii(host);
    return h == "127.0.0.1:4875" || h == "localhost:4875";
}

bool is_loopback_host(std::string_view host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// The origin (scheme, host, port) of an absolute URL, in lower case; app-scheme URLs keep
// their scheme and host.
std::optional<std::string> origin_of_url(std::string_view text) {
    auto url = boost::urls::parse_absolute_uri(text);
    if (!url || !url->has_authority()) return std::nullopt;
    std::string scheme = text::lower_ascii(url->scheme());
    std::string host = text::lower_ascii(url->encoded_host_and_port());
    if (host.empty()) return std::nullopt;
    return scheme + "://" + host;
}

bool scheme_is_app(std::string_view origin) {
    for (auto s : kAppSchemes)
        if (origin.starts_with(s) && origin.substr(s.size()).starts_with("://")) return true;
    return false;
}

}  // namespace

std::optional<std::string> normalize_origin(std::string_view text) {
    auto origin = origin_of_url(text::trim_ascii(text));
    if (!origin) return std::nullopt;
    if (!origin->starts_with("http://") && !origin->starts_with("https://") && !scheme_is_app(*origin))
        return std::nullopt;
    return origin;
}

bool register_allowed_origin(std::string_view origin) {
    auto normalized = normalize_origin(origin);
    if (!normalized || scheme_is_app(*normalized)) return false;
    auto& r = registered();
    std::lock_guard lock(r.mutex);
    r.origins.insert(*normalized);
    return true;
}

bool origin_allowed(std::string_view origin) {
    if (scheme_is_app(origin)) return true;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (origin.starts_with(scheme)) {
            auto authority = origin.substr(scheme.size());
            auto host = authority.starts_with("[") ? authority.substr(0, authority.find(']') + 1)
                                                   : authority.substr(0, authority.find(':'));
            if (is_loopback_host(host)) return true;
        }
    }
    if (configured_origins().contains(std::string(origin))) return true;
    auto& r = registered();
    std::lock_guard lock(r.mutex);
    return r.origins.contains(std::string(origin));
}

GuardDecision check_request(const http::fields& headers) {
    GuardDecision d;
    auto host = headers.find(http::field::host);
    if (host == headers.end() || !host_allowed(host->value())) {
        d.refusal = "request refused: host not allowed";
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
                                                                       : normalize_origin(referer_header->value());
    if (!origin || !origin_allowed(*origin)) {
        d.refusal = "request refused: origin not allowed";
        return d;
    }
    d.allowed = true;
    d.origin = std::move(origin);
    d.origin_header = origin_header != headers.end();
    return d;
}

}  // namespace vantrel::tov
