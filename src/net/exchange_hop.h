// One request on the wire: the easy handle of one hop of an exchange (a redirect is a hop of its
// own), the state its callbacks write to, and what the answer or the failure was once the
// transfer has ended. The HTTP client hands it to the transfer loop and reads it afterwards.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <curl/curl.h>

#include "base/error.h"
#include "base/url/web_url.h"
#include "net/curl_handles.h"
#include "net/http_client.h"
#include "net/replacement_file.h"

namespace vantrel::net {

// The detail of a transfer stopped by its cancel flag, or by the one who waited for it.
inline constexpr std::string_view kCancelledDetail = "the transfer was cancelled";

// A request's http or https URL, read as web_url.h reads it; "invalid URL `<text>`: <why>" or
// "URL scheme is not allowed: <scheme>".
ErrorOr<url::WebUrl> read_request_url(std::string_view text);

// A redirect's Location, read against the URL it came `from` as web_url.h reads it;
// "invalid redirect location `<text>`: <why>" or "URL scheme is not allowed: <scheme>".
ErrorOr<url::WebUrl> read_redirect_location(const url::WebUrl& from, std::string_view location);

// The URL with no user name or password: what a response or a failure shows of it.
std::string without_credentials(url::WebUrl url);

// 3xx: an answer that may point elsewhere.
bool is_redirect_status(long status);

// A failure at `stage` whose text is `prefix` followed by `detail`.
TransferError failure(FailureStage stage, std::string prefix, std::string detail);

// "error sending request for url (<url>): "
std::string sending_failed(const std::string& url);

class ExchangeHop {
public:
    // Builds the transfer of `request` to `target` (the request's URL as the run read it, with
    // the credentials to send; `request`, `options` and `file` must outlive the hop). libcurl is
    // handed the target's own text and follows no redirect: a redirect is the answer itself.
    // Fails, before anything is sent, for a target on the options' refused loopback port.
    static TransferResult<std::unique_ptr<ExchangeHop>> prepare(const ClientOptions& options, const Request& request,
                                                                const url::WebUrl& target, ReplacementFile* file);
    ExchangeHop(const ExchangeHop&) = delete;
    ExchangeHop& operator=(const ExchangeHop&) = delete;
    ~ExchangeHop();

    [[nodiscard]] CURL* easy() const;

    // The answer, once the transfer has ended with `result`.
    TransferResult<Response> finish(CURLcode result);

private:
    struct State;
    explicit ExchangeHop(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vantrel::net
