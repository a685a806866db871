#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "base/text/base64.h"
#include "base/text/utf8.h"
#include "net/header_check.h"
#include "sdk/http/application_http_service.h"
#include "sdk/http/exchange_reply.h"
#include "sdk/http/handlers.h"
#include "sdk/http/http_texts.h"
#include "sdk/http/http_url.h"
#include "sdk/http/time_limit.h"

namespace vantrel::sdk::http::handlers {

namespace {

constexpr std::size_t max_header_name_bytes = 65535;

// The method as it is sent: Unicode white space trimmed at both ends, ASCII letters in upper
// case. Any HTTP token but TRACE and CONNECT is allowed, standard or not. Fails with "invalid
// HTTP method: invalid HTTP method" or "HTTP method <METHOD> is not allowed".
ErrorOr<std::string> parse_http_method(std::string_view text) {
    std::string method(vantrel::text::trim(text));
    for (char& c : method)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!net::is_http_token(method))
        return make_error(fmt::format(fmt::runtime(texts::invalid_method), texts::invalid_method_detail));
    if (method == "TRACE" || method == "CONNECT")
        return make_error(fmt::format(fmt::runtime(texts::method_not_allowed), method));
    return method;
}

ErrorOr<std::optional<std::string>> request_body(const std::optional<std::string>& base64) {
    if (!base64) return std::optional<std::string>();
    auto body = vantrel::text::base64_decode_checked(*base64);
    if (!body) return make_error(fmt::format(fmt::runtime(texts::invalid_body), body.error().message));
    if (body->size() > max_body_bytes)
        return make_error(fmt::format(fmt::runtime(texts::request_body_too_large), max_body_bytes));
    return std::optional<std::string>(std::move(*body));
}

std::string failed(std::string_view description) {
    return fmt::format(fmt::runtime(texts::request_failed), description);
}

// The headers that belong to the client and the connection, which browsers forbid to pages for
// the same reasons. The Host names the server: behind a forward proxy it is all the local server
// sees of where a request was meant to go. The others frame the message or rule the connection it
// travels on: with a length, a coding or a connection of the application's choosing, a keep-alive
// proxy reads the rest of the body as a request of its own. libcurl writes each of them from what
// it sends. Every header that starts with the prefix "Proxy-" speaks to a proxy on the way.
struct ClientHeader {
    std::string_view name;  // as the refusal spells it
    bool prefix = false;    // the start of every such name rather than one name
};
constexpr std::array<ClientHeader, 10> kClientHeaders = {{
    {"Host"}, {"Content-Length"}, {"Transfer-Encoding"}, {"Connection"}, {"Keep-Alive"},
    {"Upgrade"}, {"TE"}, {"Trailer"}, {"Expect"}, {"Proxy-", true},
}};

// A header name with each of its words capitalised: proxy-authorization is Proxy-Authorization.
std::string capitalised_words(std::string_view name) {
    std::string spelled(name);
    for (std::size_t i = 0; i < spelled.size(); ++i)
        if ((i == 0 || spelled[i - 1] == '-') && spelled[i] >= 'a' && spelled[i] <= 'z')
            spelled[i] = static_cast<char>(spelled[i] - 'a' + 'A');
    return spelled;
}

// The name of a lower-case header name that belongs to the client, as its refusal spells it: the
// table's spelling, or for a name under a prefix its words capitalised. Nothing for a header the
// application may set.
std::optional<std::string> client_header(std::string_view lower) {
    for (const ClientHeader& header : kClientHeaders) {
        const std::string name = vantrel::text::lower_ascii(header.name);
        if (!header.prefix && lower == name) return std::string(header.name);
        if (header.prefix && lower.starts_with(name)) return capitalised_words(lower);
    }
    return std::nullopt;
}

// The application's headers in name order, names in lower case. A header that belongs to the
// client is refused, whatever its value; a header that could not be sent as it is makes the
// request unbuildable.
ErrorOr<std::vector<net::Header>> request_headers(const std::map<std::string, std::string>& headers) {
    std::vector<net::Header> out;
    for (const auto& [name, value] : headers) {
        if (name.size() > max_header_name_bytes || !net::is_http_token(name))
            return make_error(failed(texts::builder_error));
        std::string lower = vantrel::text::lower_ascii(name);
        if (auto refused = client_header(lower))
            return make_error(fmt::format(fmt::runtime(texts::header_not_allowed), *refused));
        if (!net::check_header(name, value)) return make_error(failed(texts::builder_error));
        out.push_back({std::move(lower), value});
    }
    return out;
}

}  // namespace

boost::asio::awaitable<dispatch::Reply> request(dispatch::CommandCall call, RequestCommand args) {
    const auto service = CO_TRY(call.service<ApplicationHttpService>("ApplicationHttpService"));
    HttpRequest& given = args.request;
    net::Request request;
    request.url = CO_TRY(validate_http_url(given.url));
    request.method = CO_TRY(parse_http_method(given.method));
    request.timeout = CO_TRY(checked_time_limit(given.timeout_ms));
    request.body = CO_TRY(request_body(given.body_base64));
    request.headers = CO_TRY(request_headers(given.headers));
    // libcurl would add these on its own; an application's request carries only its own.
    request.omitted_headers = {"Content-Type", "Expect"};

    const std::string url = request.url;
    auto response = co_await service->request_client().exchange(std::move(request));
    if (!response) co_return make_error(not_completed());
    if (*response) co_return response_reply(**response);
    const net::TransferError& failure = response->error();
    if (failure.body_too_large)
        co_return make_error(fmt::format(fmt::runtime(texts::response_body_too_large), max_body_bytes));
    const std::string description = describe_failure(failure, url);
    if (failure.stage == net::FailureStage::body)
        co_return make_error(fmt::format(fmt::runtime(texts::could_not_read), description));
    co_return make_error(failed(description));
}

}  // namespace vantrel::sdk::http::handlers
