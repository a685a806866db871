/*
 * Sorts a link into a login callback or a launch request. Both paths strip the prefix and test for
 * the authentication route with the same helpers, so no link can be both. A launch payload is
 * decoded if possible and otherwise read as plain text.
 */
#include "deep_link/deep_link_parse.h"

#include <string>

#include "base/json/value.h"
#include "base/text/base64.h"
#include "base/text/utf8.h"

namespace vantrel::deep_link {

namespace {

constexpr std::string_view kAuthorityPrefix = "vantrel://";
constexpr std::string_view kSchemePrefix = "vantrel:";
constexpr std::string_view kAuthRoute = "auth/";

std::optional<std::string_view> rest_after_prefix(std::string_view url) {
    if (url.starts_with(kAuthorityPrefix)) return url.substr(kAuthorityPrefix.size());
    if (url.starts_with(kSchemePrefix)) return url.substr(kSchemePrefix.size());
    return std::nullopt;
}

bool is_auth_route(std::string_view rest) {
    while (rest.starts_with('/')) rest.remove_prefix(1);
    return rest.starts_with(kAuthRoute);
}

std::string decoded_payload(std::string_view payload) {
    // Decoded bytes that are not UTF-8 count as a failed decoding, and the payload is kept as
    // written.
    if (auto bytes = text::base64_decode(payload); bytes && text::is_valid_utf8(*bytes)) return std::move(*bytes);
    return std::string(payload);
}

}  // namespace

bool is_login_callback(std::string_view url) {
    const auto rest = rest_after_prefix(url);
    return rest && is_auth_route(*rest);
}

std::optional<std::string> login_callback_line(std::string_view url) {
    if (!is_login_callback(url)) return std::nullopt;
    return json::write(json::Value{{"event", "login"}, {"url", std::string(url)}}) + "\n";
}

std::optional<PlatformClientLaunch> parse_deep_link(std::string_view url) {
    const auto rest = rest_after_prefix(url);
    if (!rest || is_auth_route(*rest)) return std::nullopt;

    std::string_view payload = text::trim(*rest);
    while (payload.ends_with('/')) payload.remove_suffix(1);
    if (payload.empty()) return std::nullopt;

    // For example, "YSRC" decodes to "a$B", which gives the server "a" and the title "B".
    const std::string decoded = decoded_payload(payload);
    const std::string_view whole = decoded;
    // Later dollar signs stay in the title: "a$b$c" gives the server "a" and the title "b$c".
    const auto dollar = whole.find('$');
    const std::string_view server = text::trim(dollar == std::string_view::npos ? whole : whole.substr(0, dollar));
    const std::string_view title = text::trim(dollar == std::string_view::npos ? whole : whole.substr(dollar + 1));
    if (server.empty()) return std::nullopt;
    return PlatformClientLaunch{std::string(server), std::string(title.empty() ? server : title)};
}

}  // namespace vantrel::deep_link
