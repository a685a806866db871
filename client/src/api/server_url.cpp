#include "api/server_url.h"

#include "base/text/percent_encoding.h"
#include "base/text/utf8.h"
#include "base/url/web_url.h"

namespace vantrel::client {
namespace {

constexpr std::string_view quote = "\\\"";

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

std::optional<std::string> loadable_server_url(std::string_view url) {
    // An address may carry a query and a fragment: the native load call takes the fragment as
    // the place in the page to show, and nothing in it runs.
    const auto read = url::parse_web_url(url);
    if (!read) return std::nullopt;
    return read->href();
}

std::optional<std::string> server_origin(std::string_view url) {
    const auto read = url::parse_web_url(url);
    if (!read) return std::nullopt;
    return read->origin();
}

}  // namespace vantrel::client
