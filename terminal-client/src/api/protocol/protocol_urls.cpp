/*
 * Builds the request URLs by joining base, session id and page path as plain text, then passing
 * the result through libcurl's URL parser to add the query. Since each builder ends in
 * url_with_query, a base that does not parse comes back as an error before a request is made.
 */
#include "api/protocol/protocol_urls.h"

#include <fmt/format.h>

#include "api/protocol/protocol_texts.h"
#include "base/text/percent_encoding.h"
#include "net/curl_handles.h"

namespace tuiostrel {

namespace {

std::string session_page(std::string_view base, std::string_view session) {
    return fmt::format("{}/{}{}", base, session, protocol_text::kPage);
}

}  // namespace

vantrel::ErrorOr<std::string> url_with_query(const std::string& text, const QueryPairs& pairs) {
    namespace curl = vantrel::net::curl;
    curl::ensure_global_init();
    curl::Url url(curl_url());
    if (!url) return vantrel::make_error("out of memory");
    // The flag lets schemes through that libcurl has no support for, so such a URL is not rejected
    // at this point.
    if (CURLUcode rc = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME); rc != CURLUE_OK)
        return vantrel::make_error(
            vantrel::Error(std::string(protocol_text::kInvalidBaseUrl), vantrel::Error(curl_url_strerror(rc))));
    char* raw_query = nullptr;
    // The result code is not needed: a URL without a query leaves the pointer null, and the pairs
    // then start from an empty string.
    curl_url_get(url.get(), CURLUPART_QUERY, &raw_query, 0);
    curl::Text existing(raw_query);
    std::string query = existing ? std::string(existing.get()) : std::string();
    for (const auto& [key, value] : pairs) vantrel::text::append_form_pair(query, key, value);
    // Set without CURLU_URLENCODE because the pairs are encoded already; encoding again would turn
    // "%2F" into "%252F".
    if (curl_url_set(url.get(), CURLUPART_QUERY, query.c_str(), 0) != CURLUE_OK)
        return vantrel::make_error(std::string(protocol_text::kInvalidBaseUrl));
    char* raw_full = nullptr;
    if (CURLUcode rc = curl_url_get(url.get(), CURLUPART_URL, &raw_full, 0); rc != CURLUE_OK)
        return vantrel::make_error(
            vantrel::Error(std::string(protocol_text::kInvalidBaseUrl), vantrel::Error(curl_url_strerror(rc))));
    curl::Text full(raw_full);
    return std::string(full.get());
}

vantrel::ErrorOr<std::string> sign_on_url(std::string_view base) {
    // There is no session yet and so no pairs, but the call still checks that the base parses.
    return url_with_query(fmt::format("{}{}", base, protocol_text::kPage), {});
}

vantrel::ErrorOr<std::string> screen_url(std::string_view base, std::string_view session) {
    return url_with_query(session_page(base, session),
                          {{"session", std::string(session)}, {"func", ""}, {"transLationMode", "false"}});
}

vantrel::ErrorOr<std::string> ping_url(std::string_view base, std::string_view session) {
    return url_with_query(session_page(base, session), {{"session", std::string(session)}, {"ping", "true"}});
}

vantrel::ErrorOr<std::string> close_url(std::string_view base, std::string_view session) {
    return url_with_query(session_page(base, session),
                          {{"session", std::string(session)}, {"func", ""}, {"close", "on"}});
}

}  // namespace tuiostrel
