#include "net/exchange_hop.h"

#include <sys/socket.h>

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "base/text/percent_encoding.h"
#include "base/text/utf8.h"
#include "base/url/browser_url.h"
#include "net/header_check.h"
#include "net/loopback_port_guard.h"

namespace vantrel::net {

namespace {


constexpr const char* kAllowedProtocols = "http,https";

std::string_view trim_line(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

TransferError request_failure(std::string text) { return {FailureStage::request, Error(std::move(text))}; }

// The state of one exchange, shared with libcurl's callbacks.
struct Exchange {
    CURL* easy = nullptr;
    std::vector<Header> headers;
    bool head_complete = false;
    std::string body;
    std::optional<std::size_t> max_body_bytes;  // of `body`
    bool body_too_large = false;
    ReplacementFile* file = nullptr;  // where a 2xx body goes, when set
    std::optional<Error> file_error;
    std::optional<std::uint16_t> refused_port;  // on a loopback address
    bool refused = false;                       // a connection to refused_port was stopped
    // A HEAD sent with a body: libcurl then reads the answer as that of any other request, while
    // the answer to a HEAD is its head alone, whatever length it declares. The transfer is
    // stopped once that head has come (`head_ended`), which also closes its connection.
    bool head_only = false;
    bool head_ended = false;
};

long current_status(CURL* easy) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// libcurl calls this once per header line, and again for every response of a redirect chain;
// trailer lines come through here too, after the head.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto& exchange = *static_cast<Exchange*>(user);
    std::string_view line(data, size * count);
    try {
        if (line.starts_with("HTTP/")) {
            exchange.headers.clear();
            exchange.head_complete = false;
        } else if (trim_line(line).empty()) {
            exchange.head_complete = true;
            // An interim answer (1xx) is followed by the final one.
            if (exchange.head_only && current_status(exchange.easy) >= 200) {
                exchange.head_ended = true;
                return 0;
            }
        } else if (exchange.head_complete) {
            // A trailer field after a chunked body: not part of the response's head.
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            exchange.headers.push_back(
                {text::lower_ascii(trim_line(line.substr(0, colon))), std::string(trim_line(line.substr(colon + 1)))});
        }
    } catch (...) {
        return 0;  // aborts the transfer
    }
    return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto& exchange = *static_cast<Exchange*>(user);
    std::size_t bytes = size * count;
    long status = current_status(exchange.easy);
    if (exchange.file && status >= 200 && status < 300) {
        if (auto written = exchange.file->write(data, bytes); !written) {
            exchange.file_error = std::move(written.error());
            return CURL_WRITEFUNC_ERROR;
        }
        return bytes;
    }
    if (exchange.max_body_bytes && bytes > *exchange.max_body_bytes - exchange.body.size()) {
        exchange.body_too_large = true;
        return CURL_WRITEFUNC_ERROR;
    }
    try {
        // A declared length sizes the buffer once, up to the limit; the limit itself is held
        // by the running total above, whatever the server declared.
        if (exchange.body.empty() && exchange.max_body_bytes) {
            curl_off_t declared = -1;
            if (curl_easy_getinfo(exchange.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK && declared > 0)
                exchange.body.reserve(std::min(static_cast<std::size_t>(declared), *exchange.max_body_bytes));
        }
        exchange.body.append(data, bytes);
    } catch (...) {
        return CURL_WRITEFUNC_ERROR;
    }
    return bytes;
}

// A non-zero answer stops the transfer.
int on_progress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    return static_cast<const std::atomic<bool>*>(cancel)->load(std::memory_order_relaxed) ? 1 : 0;
}

// Opens the socket of every connection libcurl makes, unless it would reach the refused port.
curl_socket_t on_open_socket(void* user, curlsocktype, curl_sockaddr* address) noexcept {
    auto& exchange = *static_cast<Exchange*>(user);
    if (is_loopback_port(&address->addr, address->addrlen, *exchange.refused_port)) {
        exchange.refused = true;
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Runs before the request is sent, once its connection stands (a reused one too).
int on_prerequest(void* user, char* primary_ip, char*, int primary_port, int) noexcept {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::uint16_t port = *exchange.refused_port;
    if (primary_port != port || !primary_ip || !is_loopback_host(primary_ip)) return CURL_PREREQFUNC_OK;
    exchange.refused = true;
    return CURL_PREREQFUNC_ABORT;
}

bool append_line(curl::List& list, const std::string& line) {
    curl_slist* next = curl_slist_append(list.get(), line.c_str());
    if (!next) return false;  // the old list is left as it was
    (void)list.release();
    list.reset(next);
    return true;
}

ErrorOr<curl::List> header_list(const Request& request) {
    curl::List list;
    for (const auto& header : request.headers) {
        TRY(check_header(header.name, header.value));
        // "Name;" is libcurl's way to send a header with an empty value.
        if (!append_line(list, header.value.empty() ? header.name + ";" : header.name + ": " + header.value))
            return make_error("out of memory");
    }
    // A streamed form is sent at once, without waiting for "100 Continue".
    if (!request.form.empty() && !append_line(list, "Expect:")) return make_error("out of memory");
    // "Name:" with nothing after the colon is libcurl's way to drop a header it would add.
    for (const auto& name : request.omitted_headers) {
        TRY(check_header(name, ""));
        if (!append_line(list, name + ":")) return make_error("out of memory");
    }
    return list;
}

ErrorOr<curl::Mime> build_form(CURL* easy, const std::vector<FilePart>& parts) {
    curl::Mime mime(curl_mime_init(easy));
    if (!mime) return make_error("out of memory");
    for (const auto& part : parts) {
        curl_mimepart* p = curl_mime_addpart(mime.get());
        if (!p) return make_error("out of memory");
        CURLcode rc = curl_mime_name(p, part.field_name.c_str());
        if (rc == CURLE_OK) rc = curl_mime_filedata(p, part.path.c_str());
        if (rc == CURLE_OK) rc = curl_mime_filename(p, part.file_name.c_str());
        if (rc == CURLE_OK) rc = curl_mime_type(p, part.content_type.c_str());
        if (rc != CURLE_OK)
            return make_error(fmt::format("cannot read {}: {}", part.path.string(), curl_easy_strerror(rc)));
    }
    return mime;
}

template <class T>
void set(CURL* easy, CURLoption option, T value) {
    curl_easy_setopt(easy, option, value);
}

// The user name and password of a URL, decoded, as HTTP Basic authentication sends them.
struct UrlCredentials {
    std::string user;
    std::string password;
};

// "URL scheme is not allowed: <scheme>" for a URL of another scheme than http and https.
std::optional<Error> refused_scheme(std::string_view text) {
    const auto scheme = url::url_scheme(text);
    if (!scheme || *scheme == "http" || *scheme == "https") return std::nullopt;
    return Error(fmt::format("URL scheme is not allowed: {}", *scheme));
}

}  // namespace

ErrorOr<url::WebUrl> read_request_url(std::string_view text) {
    auto read = url::parse_web_url(text);
    if (read) return read;
    if (auto refused = refused_scheme(text)) return make_error(std::move(*refused));
    return make_error(fmt::format("invalid URL `{}`: {}", text, read.error().message));
}

ErrorOr<url::WebUrl> read_redirect_location(const url::WebUrl& from, std::string_view location) {
    auto read = url::resolve_web_url(from, location);
    if (read) return read;
    if (auto refused = refused_scheme(location)) return make_error(std::move(*refused));
    return make_error(fmt::format("invalid redirect location `{}`: {}", location, read.error().message));
}

std::string without_credentials(url::WebUrl url) {
    url.username.clear();
    url.password.clear();
    return url.href();
}

bool is_redirect_status(long status) { return status >= 300 && status < 400; }

TransferError failure(FailureStage stage, std::string prefix, std::string detail) {
    TransferError error{stage, Error(prefix + detail)};
    error.detail = std::move(detail);
    return error;
}

std::string sending_failed(const std::string& url) { return fmt::format("error sending request for url ({}): ", url); }

struct ExchangeHop::State {
    const ClientOptions* options = nullptr;
    const Request* request = nullptr;
    std::string url;  // what libcurl is given: the target's whole URL but its credentials
    curl::List headers;
    std::optional<UrlCredentials> credentials;
    ProxySettings proxy;
    curl::Easy easy;
    curl::Mime form;
    char error_text[CURL_ERROR_SIZE] = {};
    Exchange exchange;
};

ExchangeHop::ExchangeHop(std::unique_ptr<State> state) : state_(std::move(state)) {}
ExchangeHop::~ExchangeHop() = default;

CURL* ExchangeHop::easy() const { return state_->easy.get(); }

TransferResult<std::unique_ptr<ExchangeHop>> ExchangeHop::prepare(const ClientOptions& options, const Request& request,
                                                                  const url::WebUrl& target, ReplacementFile* file) {
    // Named by the URL itself, the refused port is refused before anything is looked up or sent:
    // behind a proxy, the host is all there is to see of where the request goes.
    if (options.refused_loopback_port && names_loopback_port(target, *options.refused_loopback_port))
        return std::unexpected(failure(FailureStage::request, sending_failed(request.url),
                                       loopback_port_refusal(*options.refused_loopback_port)));
    curl::ensure_global_init();
    auto state = std::make_unique<State>();
    state->options = &options;
    state->request = &request;
    state->url = without_credentials(target);
    auto headers = header_list(request);
    if (!headers) return std::unexpected(TransferError{FailureStage::request, std::move(headers.error())});
    state->headers = std::move(*headers);
    if (target.has_credentials())
        state->credentials = UrlCredentials{text::percent_decode(target.username), text::percent_decode(target.password)};

    state->easy.reset(curl_easy_init());
    if (!state->easy) return std::unexpected(request_failure("cannot create an HTTP transfer"));
    CURL* h = state->easy.get();
    Exchange& exchange = state->exchange;
    exchange.easy = h;
    exchange.file = file;
    exchange.max_body_bytes = options.max_body_bytes;
    exchange.refused_port = options.refused_loopback_port;

    set(h, CURLOPT_URL, state->url.c_str());
    set(h, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    set(h, CURLOPT_FOLLOWLOCATION, 0L);  // each redirect is a hop of its own (http_client.cpp)
    if (options.decode_content) set(h, CURLOPT_ACCEPT_ENCODING, "");  // every coding libcurl can decode
    if (options.user_agent) set(h, CURLOPT_USERAGENT, options.user_agent->c_str());
    if (state->credentials && options.send_url_credentials) {
        set(h, CURLOPT_USERNAME, state->credentials->user.c_str());
        set(h, CURLOPT_PASSWORD, state->credentials->password.c_str());
    }
    set(h, CURLOPT_SSL_VERIFYPEER, options.verify_tls ? 1L : 0L);
    set(h, CURLOPT_SSL_VERIFYHOST, options.verify_tls ? 2L : 0L);
    set(h, CURLOPT_NOSIGNAL, 1L);
    set(h, CURLOPT_ERRORBUFFER, state->error_text);
    if (options.connect_timeout) set(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout->count()));
    if (auto total = request.timeout ? request.timeout : options.total_timeout)
        set(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::chrono::milliseconds::rep>(1, total->count())));
    if (options.idle_timeout) {
        // Below one byte per second for the whole period: nothing arrived at all.
        set(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        set(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max<std::chrono::seconds::rep>(1, options.idle_timeout->count())));
    }

    // An empty proxy text makes libcurl connect directly and ignore the environment itself.
    state->proxy = proxy_settings_for(target.scheme, options.environment);
    set(h, CURLOPT_PROXY, state->proxy.proxy.c_str());
    set(h, CURLOPT_NOPROXY, state->proxy.no_proxy.c_str());
    if (exchange.refused_port) {
        set(h, CURLOPT_OPENSOCKETFUNCTION, &on_open_socket);
        set(h, CURLOPT_OPENSOCKETDATA, &exchange);
        set(h, CURLOPT_PREREQFUNCTION, &on_prerequest);
        set(h, CURLOPT_PREREQDATA, &exchange);
    }

    set(h, CURLOPT_HTTPHEADER, state->headers.get());
    set(h, CURLOPT_HEADERFUNCTION, &on_header);
    set(h, CURLOPT_HEADERDATA, &exchange);
    set(h, CURLOPT_WRITEFUNCTION, &on_body);
    set(h, CURLOPT_WRITEDATA, &exchange);
    if (request.cancel) {
        set(h, CURLOPT_XFERINFOFUNCTION, &on_progress);
        set(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.cancel.get()));
        set(h, CURLOPT_NOPROGRESS, 0L);
    }

    if (!request.form.empty()) {
        auto built = build_form(h, request.form);
        if (!built) return std::unexpected(TransferError{FailureStage::request, std::move(built.error())});
        state->form = std::move(*built);
        set(h, CURLOPT_MIMEPOST, state->form.get());
        if (request.method != "POST") set(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "GET" && !request.body) {
        set(h, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD" && !request.body) {
        set(h, CURLOPT_NOBODY, 1L);
    } else {
        if (request.method == "POST" || request.body) {
            // libcurl keeps only the pointer: the body lives in the request, which outlives the hop.
            static const std::string kNoBody;
            const std::string& body = request.body ? *request.body : kNoBody;
            set(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            set(h, CURLOPT_POSTFIELDS, body.c_str());
        }
        if (request.method != "POST") set(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (request.method == "HEAD") {
            exchange.head_only = true;
            // Only the server's heads reach on_header, never a proxy's answer to CONNECT.
            set(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        }
    }
    return std::unique_ptr<ExchangeHop>(new ExchangeHop(std::move(state)));
}

TransferResult<Response> ExchangeHop::finish(CURLcode rc) {
    CURL* h = state_->easy.get();
    Exchange& exchange = state_->exchange;
    const Request& request = *state_->request;
    if (rc == CURLE_WRITE_ERROR && exchange.head_ended) rc = CURLE_OK;
    Response response;
    response.status = current_status(h);
    response.url = state_->url;
    if (rc != CURLE_OK) {
        if (exchange.refused)
            return std::unexpected(
                failure(FailureStage::request, sending_failed(request.url), loopback_port_refusal(*exchange.refused_port)));
        if (exchange.file_error) return std::unexpected(TransferError{FailureStage::write_file, *exchange.file_error});
        if (exchange.body_too_large) {
            auto error = failure(FailureStage::body, "error reading response body: ",
                                 fmt::format("the body is larger than {} bytes", *state_->options->max_body_bytes));
            error.body_too_large = true;
            return std::unexpected(std::move(error));
        }
        std::string detail = rc == CURLE_ABORTED_BY_CALLBACK ? std::string(kCancelledDetail)
                             : state_->error_text[0]         ? std::string(state_->error_text)
                                                             : std::string(curl_easy_strerror(rc));
        // A redirect's body is not the answer: it failing is the exchange failing.
        if (exchange.head_complete && !is_redirect_status(response.status))
            return std::unexpected(failure(FailureStage::body, "error reading response body: ", std::move(detail)));
        return std::unexpected(failure(FailureStage::request, sending_failed(request.url), std::move(detail)));
    }
    response.headers = std::move(exchange.headers);
    response.body = std::move(exchange.body);
    return response;
}

}  // namespace vantrel::net
