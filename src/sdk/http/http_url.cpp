#include "sdk/http/http_url.h"

#include <fmt/format.h>

#include "base/text/utf8.h"
#include "base/url/browser_url.h"
#include "base/url/web_url.h"
#include "sdk/http/http_texts.h"

namespace vantrel::sdk::http {

namespace {

Error invalid(std::string_view why) { return Error(fmt::format(fmt::runtime(texts::invalid_url), why)); }

}  // namespace

ErrorOr<std::string> validate_http_url(std::string_view text) {
    const std::string_view trimmed = vantrel::text::trim(text);
    const auto scheme = url::url_scheme(trimmed);
    if (!scheme) return std::unexpected(invalid(texts::relative_url));
    if (*scheme != "http" && *scheme != "https") return make_error(std::string(texts::scheme_not_http));
    auto read = url::parse_web_url(trimmed);
    // The parser's own message fills the <why> of the error; its detail is lost nowhere on the
    // way.
    if (!read) return std::unexpected(invalid(read.error().message));
    return read->href();
}

}  // namespace vantrel::sdk::http
