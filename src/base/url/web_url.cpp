/*
 * Turns text into a WebUrl, for absolute URLs and for references read against a base. parse cleans
 * the input, then picks read_authority or read_relative by the scheme written and the base given.
 * Both fill a Parsed, whose path stays a list of segments so that ".." can take back what came
 * before; parse joins the list into url.path last. User information, path, query and fragment from
 * the input are percent-encoded as they are stored, while parts copied from a base are kept as
 * they stand. href and origin put the delimiters back.
 */
#include "base/url/web_url.h"

#include <vector>

#include <fmt/format.h>

#include "base/text/url_input.h"
#include "base/text/utf8.h"
#include "base/url/percent_encode_sets.h"
#include "base/url/url_parts.h"
#include "base/url/web_host.h"

namespace vantrel::url {

namespace {

std::string encoded(std::string_view text, EncodeSet set) {
    std::string out;
    out.reserve(text.size());
    append_percent_encoded(out, text, set);
    return out;
}

bool is_slash(char c) { return c == '/' || c == '\\'; }

// A URL on its way through the parser: the path as its segments.
struct Parsed {
    // url.path is not current until parse joins `segments` into it; after read_relative it still
    // holds the base's path.
    WebUrl url;
    std::vector<std::string> segments;
};

// Undoes the join in parse: "/a/b" gives "a" and "b", and "/" gives one empty segment. The result
// is never empty, which lets read_relative pop its last element. An empty `path` must not be
// passed, since the first character is dropped without a look.
std::vector<std::string> segments_of(std::string_view path) {
    std::vector<std::string> segments;
    path.remove_prefix(1);  // a path always starts with "/"
    for (;;) {
        const auto slash = path.find('/');
        segments.emplace_back(path.substr(0, slash));
        if (slash == std::string_view::npos) return segments;
        path.remove_prefix(slash + 1);
    }
}

// Path segments separated by "/" or "\" onto `segments`, "." and ".." applied.
void read_path(std::string_view text, std::vector<std::string>& segments) {
    for (;;) {
        const auto slash = text.find_first_of("/\\");
        const bool more = slash != std::string_view::npos;
        std::string segment = encoded(text.substr(0, slash), EncodeSet::path);
        if (is_double_dot_segment(segment)) {
            // At the root there is nothing to take back, so "/../b" is simply "/b".
            if (!segments.empty()) segments.pop_back();
            // A dot segment at the very end leaves an empty segment, which keeps the final slash:
            // "a/b/.." gives "a" and "", joined as "/a/".
            if (!more) segments.emplace_back();
        } else if (is_single_dot_segment(segment)) {
            if (!more) segments.emplace_back();
        } else {
            segments.push_back(std::move(segment));
        }
        if (!more) return;
        text.remove_prefix(slash + 1);
    }
}

// A query and a fragment off the end of `text`, into `parsed`; `text` keeps what stands before.
void take_query_and_fragment(std::string_view& text, Parsed& parsed) {
    // The fragment has to come off first because it may hold a "?": "a#b?c" has the fragment "b?c"
    // and no query. A part that is absent leaves its field in `parsed` untouched, so read_relative
    // resets the base's values beforehand.
    if (const auto hash = text.find('#'); hash != std::string_view::npos) {
        parsed.url.fragment = encoded(text.substr(hash + 1), EncodeSet::fragment);
        text = text.substr(0, hash);
    }
    if (const auto question = text.find('?'); question != std::string_view::npos) {
        parsed.url.query = encoded(text.substr(question + 1), EncodeSet::special_query);
        text = text.substr(0, question);
    }
}

// What follows the authority, or a relative reference's path: the path (its first "/" or "\"
// dropped) read on from `parsed.segments`, a query, a fragment.
void read_tail(std::string_view text, Parsed& parsed) {
    take_query_and_fragment(text, parsed);
    // Just one slash goes, the one the join in parse writes again. A second one counts as an empty
    // segment: "//b" after a host stays the path "//b".
    if (!text.empty() && is_slash(text.front())) text.remove_prefix(1);
    read_path(text, parsed.segments);
}

// No digits, as in "host:", and the scheme's own port both give none, so equal URLs compare equal.
// Leading zeros do not matter: "0080" under http is 80 and gives none, while "80" under https is
// kept.
ErrorOr<std::optional<std::uint16_t>> read_port(std::string_view digits, std::string_view scheme) {
    if (digits.empty()) return std::optional<std::uint16_t>{};
    std::uint32_t value = 0;
    for (const char c : digits) {
        if (!is_digit(c)) return make_error("invalid port number");
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Tested after each digit, so `value` stays small enough for the next multiplication
        // however long the text is.
        if (value > 65535) return make_error("invalid port number");
    }
    if (value == (scheme == "http" ? 80u : 443u)) return std::optional<std::uint16_t>{};
    return std::optional<std::uint16_t>(static_cast<std::uint16_t>(value));
}

// "user:password@host:port" and what follows it, after the slashes of the scheme.
ErrorOr<Parsed> read_authority(std::string scheme, std::string_view text) {
    Parsed parsed;
    parsed.url.scheme = std::move(scheme);
    const auto end = text.find_first_of("/\\?#");
    std::string_view authority = text.substr(0, end);
    // The last "@" ends the user information and the first ":" in it ends the name: "u:p:q@r@host"
    // has the user "u", the password "p:q@r" and the host "host".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view userinfo = authority.substr(0, at);
        const auto colon = userinfo.find(':');
        parsed.url.username = encoded(userinfo.substr(0, colon), EncodeSet::userinfo);
        if (colon != std::string_view::npos) parsed.url.password = encoded(userinfo.substr(colon + 1), EncodeSet::userinfo);
        authority.remove_prefix(at + 1);
    }
    // The port starts at the first ":" outside brackets.
    std::size_t colon = std::string_view::npos;
    // An IPv6 host has colons of its own; in "[::1]:8080" the colon after the "]" is the one
    // found.
    bool in_brackets = false;
    for (std::size_t i = 0; i < authority.size() && colon == std::string_view::npos; ++i) {
        if (authority[i] == '[') in_brackets = true;
        if (authority[i] == ']') in_brackets = false;
        if (authority[i] == ':' && !in_brackets) colon = i;
    }
    const std::string_view host = authority.substr(0, colon);
    if (host.empty()) return make_error("empty host");
    parsed.url.host = TRY(parse_web_host(host));
    if (colon != std::string_view::npos)
        parsed.url.port = TRY(read_port(authority.substr(colon + 1), parsed.url.scheme));
    // `end` is npos when nothing follows the authority; the clamp then gives an empty tail, which
    // read_path turns into one empty segment, the path "/".
    read_tail(text.substr(std::min(end, text.size())), parsed);
    return parsed;
}

std::string_view without_leading_slashes(std::string_view text) {
    while (!text.empty() && is_slash(text.front())) text.remove_prefix(1);
    return text;
}

// A reference without a scheme of its own (or with the base's), against `base`.
ErrorOr<Parsed> read_relative(const WebUrl& base, std::string_view text) {
    // Two slashes of either kind start a new authority, so only the scheme of the base survives.
    if (text.size() >= 2 && is_slash(text[0]) && is_slash(text[1]))
        return read_authority(base.scheme, without_leading_slashes(text));
    Parsed parsed;
    // Starts from the whole base and drops parts as the reference replaces them. An empty
    // reference loses only the fragment, "#f" keeps the query too, and "?q" keeps the path with
    // its last segment. The order of the tests below matters for this.
    parsed.url = base;
    parsed.url.fragment.reset();
    parsed.segments = segments_of(base.path);
    if (text.empty()) return parsed;
    if (text.front() == '#') {
        parsed.url.fragment = encoded(text.substr(1), EncodeSet::fragment);
        return parsed;
    }
    parsed.url.query.reset();
    if (text.front() == '?') {
        take_query_and_fragment(text, parsed);
        return parsed;
    }
    // Against "/a/b", "/x" starts from no segments, while "../x" starts from "a", which the ".."
    // then removes; both give "/x".
    if (is_slash(text.front()))
        parsed.segments.clear();
    else
        parsed.segments.pop_back();  // the base's last segment is replaced
    read_tail(text, parsed);
    return parsed;
}

ErrorOr<WebUrl> parse(const WebUrl* base, std::string_view input) {
    // The views passed on from here point into this string, so it has to outlive both readers.
    const std::string text = text::cleaned_url_input(input);
    const auto written_scheme = leading_scheme(text);
    Parsed parsed;
    if (!written_scheme) {
        if (!base) return make_error("relative URL without a base");
        parsed = TRY(read_relative(*base, text));
    } else {
        std::string scheme = text::lower_ascii(*written_scheme);
        if (scheme != "http" && scheme != "https") return make_error("not an http or https URL");
        const std::string_view rest = std::string_view(text).substr(written_scheme->size() + 1);
        // A scheme equal to the base's does not make the reference absolute: "http:x" against an
        // http base is the relative path "x". With no base or an https one, "x" is the host.
        if (base && base->scheme == scheme)
            parsed = TRY(read_relative(*base, rest));
        else
            parsed = TRY(read_authority(std::move(scheme), without_leading_slashes(rest)));
    }
    std::string path;
    for (const std::string& segment : parsed.segments) path += "/" + segment;
    parsed.url.path = path.empty() ? "/" : std::move(path);
    return std::move(parsed.url);
}

}  // namespace

std::uint16_t WebUrl::effective_port() const { return port.value_or(scheme == "http" ? 80 : 443); }

std::string WebUrl::origin() const {
    return port ? fmt::format("{}://{}:{}", scheme, host, *port) : scheme + "://" + host;
}

std::string WebUrl::href() const {
    std::string out = scheme + "://";
    if (has_credentials()) {
        out += username;
        if (!password.empty()) out += ":" + password;
        out += '@';
    }
    out += host;
    if (port) out += ":" + std::to_string(*port);
    out += path;
    // A query that is present but empty still writes its "?", so "/a?" and "/a" stay different
    // URLs; the fragment works likewise.
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

ErrorOr<WebUrl> parse_web_url(std::string_view input) { return parse(nullptr, input); }

ErrorOr<WebUrl> resolve_web_url(const WebUrl& base, std::string_view reference) { return parse(&base, reference); }

}  // namespace vantrel::url
