/*
 * Splits a URL pattern into parts once, in parse(), and later compares a page's parsed URL with
 * them part by part. Parts that were left out are stored as "*", so matches() needs no special
 * cases for them.
 */
#include "lib/capabilities/remote_url_pattern.h"

#include "base/text/glob.h"
#include "base/text/utf8.h"
#include "base/url/web_url.h"

namespace vantrel::capabilities {

namespace {

// Splits off the text from the first `mark` on (without the mark); `text` keeps the rest.
std::string take_from(std::string_view& text, char mark, bool& present) {
    const auto at = text.find(mark);
    present = at != std::string_view::npos;
    if (!present) return {};
    std::string tail(text.substr(at + 1));
    text = text.substr(0, at);
    return tail;
}

std::string wildcard_if_empty(std::string value) { return value.empty() ? "*" : value; }

}  // namespace

ErrorOr<RemoteUrlPattern> RemoteUrlPattern::parse(std::string_view text) {
    RemoteUrlPattern pattern;
    pattern.text_ = std::string(text);
    const auto separator = text.find("://");
    if (separator == std::string_view::npos || separator == 0)
        return make_error("invalid URL pattern " + std::string(text) + ": expected <scheme>://<host>");
    pattern.scheme_ = text::lower_ascii(text.substr(0, separator));
    std::string_view rest = text.substr(separator + 3);
    bool present = false;
    pattern.fragment_ = wildcard_if_empty(take_from(rest, '#', present));
    pattern.query_ = wildcard_if_empty(take_from(rest, '?', present));
    const auto path_at = rest.find('/');
    const std::string path(path_at == std::string_view::npos ? std::string_view{} : rest.substr(path_at));
    pattern.path_ = path.empty() || path == "/" ? "*" : path;
    std::string_view authority = rest.substr(0, path_at);
    const auto colon = authority.rfind(':');
    // A colon followed by "]" lies inside an IPv6 address: "[::1]" has no port, while "[::1]:8080"
    // has port 8080.
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        pattern.port_ = wildcard_if_empty(std::string(authority.substr(colon + 1)));
        authority = authority.substr(0, colon);
    }
    if (authority.empty()) return make_error("invalid URL pattern " + std::string(text) + ": no host");
    pattern.host_ = text::lower_ascii(authority);
    return pattern;
}

bool RemoteUrlPattern::matches(std::string_view url) const {
    const auto u = url::parse_web_url(url);
    if (!u) return false;
    const std::string port = u->port ? std::to_string(*u->port) : std::string();
    // The scheme is compared as plain text, the other five parts as globs. A URL parsed without a
    // port is compared as empty text, which a pattern port of "8080" does not match.
    return u->scheme == scheme_ && text::glob_matches(host_, u->host) && text::glob_matches(port_, port) &&
           text::glob_matches(path_, u->path) && text::glob_matches(query_, u->query.value_or("")) &&
           text::glob_matches(fragment_, u->fragment.value_or(""));
}

}  // namespace vantrel::capabilities
