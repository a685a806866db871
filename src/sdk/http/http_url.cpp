#include "sdk/http/http_url.h"

#include <fmt/format.h>

#include "base/text/utf8.h"
#include "base/url/absolute_url.h"
#include "base/url/browser_url.h"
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
    if (auto host = url::parse_web_url_host(trimmed); !host) return std::unexpected(invalid(host.error().message));
    auto normal = url::serialize_absolute_url(trimmed);
    if (!normal) return std::unexpected(invalid("invalid URL"));
    return std::move(*normal);
}

}  // namespace vantrel::sdk::http
