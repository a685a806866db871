// One request on the wire: the easy handle of an exchange (with the redirects libcurl follows
// itself), the state its callbacks write to, and what the answer or the failure was once the
// transfer has ended. The HTTP client hands it to the transfer loop and reads it afterwards.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <curl/curl.h>

#include "base/error.h"
#include "net/curl_handles.h"
#include "net/http_client.h"
#include "net/replacement_file.h"

namespace vantrel::net {

// The detail of a transfer stopped by its cancel flag, or by the one who waited for it.
inline constexpr std::string_view kCancelledDetail = "the transfer was cancelled";

// An http or https URL, parsed; "invalid URL `<text>`: <why>" or "URL scheme is not allowed: <s>".
ErrorOr<curl::Url> parse_url(const std::string& text);

// A failure at `stage` whose text is `prefix` followed by `detail`.
TransferError failure(FailureStage stage, std::string prefix, std::string detail);

// "error sending request for url (<url>): "
std::string sending_failed(const std::string& url);

class ExchangeHop {
public:
    // Builds the transfer of `request` (which, like `options` and `file`, must outlive the hop);
    // with `follow` false a redirect is the answer itself.
    static TransferResult<std::unique_ptr<ExchangeHop>> prepare(const ClientOptions& options, const Request& request,
                                                                ReplacementFile* file, bool follow);
    ExchangeHop(const ExchangeHop&) = delete;
    ExchangeHop& operator=(const ExchangeHop&) = delete;
    ~ExchangeHop();

    [[nodiscard]] CURL* easy() const;

    // The answer, once the transfer has ended with `result`; `next_url` (when given) receives
    // where a redirect points, empty when it points nowhere.
    TransferResult<Response> finish(CURLcode result, std::string* next_url);

private:
    struct State;
    explicit ExchangeHop(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vantrel::net
