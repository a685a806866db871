/*
 * Takes a cleaned copy of the input apart from both ends and rebuilds it piece by piece. The
 * scheme is cut off first, then the fragment, then the query, and what remains is an authority
 * with a path or a path alone. The pieces are views into the cleaned copy, which must outlive
 * them, and the output is a separate string. Whether the scheme is special decides the host check,
 * the case of the host and the encode sets.
 */
#include "base/url/absolute_url.h"

#include <array>
#include <cstdint>

#include "base/text/url_input.h"
#include "base/text/utf8.h"
#include "base/url/percent_encode_sets.h"
#include "base/url/url_parts.h"

namespace vantrel::url {

namespace {

constexpr std::array<std::string_view, 6> kSpecialSchemes = {"ftp", "file", "http", "https", "ws", "wss"};
// Code points that may not appear in an opaque host.
constexpr std::string_view kForbiddenHost = std::string_view(" #/:<>?@[\\]^|\0\t\n\r", 18);

bool is_special(std::string_view scheme) {
    for (const auto special : kSpecialSchemes)
        if (scheme == special) return true;
    return false;
}

// Checks an authority ("user@host:port"); the host may be empty only for a non-special scheme.
bool valid_authority(std::string_view authority, bool special) {
    // The last "@" ends the user information, so "a@b@host" leaves "host".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    const auto parts = split_host_port(authority);
    if (!parts) return false;
    // An empty port passes, as in "host:". The size limit is stricter than valid_port_digits,
    // which skips leading zeros: "000080" is refused here.
    if (parts->port && (parts->port->size() > 5 || !valid_port_digits(*parts->port))) return false;
    if (parts->host.starts_with('[')) return true;
    if (parts->host.empty()) return !special;
    return parts->host.find_first_of(kForbiddenHost) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> serialize_absolute_url(std::string_view input) {
    const std::string text = vantrel::text::cleaned_url_input(input);
    const auto written_scheme = leading_scheme(text);
    if (!written_scheme) return std::nullopt;
    const std::string scheme = text::lower_ascii(*written_scheme);
    const bool special = is_special(scheme);
    std::string_view rest = std::string_view(text).substr(written_scheme->size() + 1);

    std::string_view fragment;
    bool has_fragment = false;
    // The fragment has to go before the query is looked for, because a "?" after "#" belongs to
    // the fragment: "x:a#b?c" has the fragment "b?c" and no query.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        has_fragment = true;
        fragment = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
    }
    std::string_view query;
    bool has_query = false;
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        has_query = true;
        query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }

    std::string out = scheme + ":";
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto path_at = rest.find('/');
        const std::string_view authority = rest.substr(0, path_at);
        if (!valid_authority(authority, special && scheme != "file")) return std::nullopt;
        out += "//";
        if (special) {
            // Only the host is case-insensitive; the user information keeps its case.
            const auto at = authority.rfind('@');
            const std::size_t host_at = at == std::string_view::npos ? 0 : at + 1;
            out += authority.substr(0, host_at);
            out += text::lower_ascii(authority.substr(host_at));
        } else {
            out += authority;
        }
        const std::string_view path = path_at == std::string_view::npos ? std::string_view{} : rest.substr(path_at);
        if (special && path.empty()) out += '/';
        append_percent_encoded(out, path, EncodeSet::path);
    } else if (special) {
        return std::nullopt;  // a special URL needs its authority
    } else {
        // Without a leading "/" the path is opaque and keeps its inner spaces: "x:a b" stays as it
        // is, while "x:/a b" becomes "x:/a%20b".
        append_percent_encoded(out, rest, rest.starts_with('/') ? EncodeSet::path : EncodeSet::c0_control);
    }
    // The flag, not the length, decides, so a bare "?" at the end is kept.
    if (has_query) {
        out += '?';
        append_percent_encoded(out, query, special ? EncodeSet::special_query : EncodeSet::query);
    }
    if (has_fragment) {
        out += '#';
        append_percent_encoded(out, fragment, EncodeSet::fragment);
    }
    return out;
}

}  // namespace vantrel::url
