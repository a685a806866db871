#include "api/server_url.h"

#include <boost/url/parse.hpp>

#include "base/text/percent_encoding.h"
#include "base/text/utf8.h"

namespace vantrel::client {
namespace {

constexpr std::string_view quote = "\\\"";

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

std::string normalize_server_url(std::string url) {
    if (url.size() >= 2 * quote.size() && url.starts_with(quote) && url.ends_with(quote)) {
        const std::string inner = url.substr(quote.size(), url.size() - 2 * quote.size());
        std::string decoded = text::percent_decode(inner);
        url = text::is_valid_utf8(decoded) ? std::move(decoded) : inner;
    }
    if (url.starts_with("http")) return url;
    return "http://" + url;
}

bool is_loadable_server_url(std::string_view url) { return server_origin(url).has_value(); }

std::optional<std::string> server_origin(std::string_view url) {
    // An address may carry a query and a fragment: the native load call takes the fragment as
    // the place in the page to show, and nothing in it runs.
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed) return std::nullopt;
    const std::string scheme = lower(parsed->scheme());
    if (scheme != "http" && scheme != "https") return std::nullopt;
    if (!parsed->has_authority() || parsed->encoded_host().empty()) return std::nullopt;
    std::string origin = scheme + "://" + lower(parsed->encoded_host());
    if (!parsed->has_port()) return origin;
    // A port is digits: "http://javascript:alert(1)" names none.
    const std::string_view port = parsed->port();
    if (port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const bool default_port = (scheme == "http" && port == "80") || (scheme == "https" && port == "443");
    if (!default_port) origin += ":" + std::string(port);
    return origin;
}

}  // namespace vantrel::client
