// The project's one HTTP client, over libcurl. Every exchange runs on the process's transfer
// loop (transfer_loop.h), which holds no thread while it waits: a coroutine awaits exchange() or
// download(); code outside the runtime (a blocking-pool job, a test, a tool) may call send() or
// download_to_file(), which wait on the calling thread, never on a worker of the runtime.
//
// What every request gets: http and https only (redirects included), redirects followed (at
// most 10; see RedirectPolicy), any content coding libcurl can decode (gzip among them) unless
// the options turn decoding off, proxies from the environment (see proxy_environment.h), TLS
// verified unless the options say otherwise, header values checked for control bytes, the
// connect, idle and total time limits of the client's options (the request may carry its own
// total limit), and its limit on a body read into memory, counted as the body arrives.
//
// A user name and password in a request URL are taken out of it: sent as HTTP Basic
// authentication unless the options say never to, and never part of the response's URL.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "net/proxy_environment.h"

namespace vantrel::net {

struct Header {
    std::string name;
    std::string value;
    friend bool operator==(const Header&, const Header&) = default;
};

// One part of a multipart/form-data body whose content is streamed from a file.
struct FilePart {
    std::string field_name;
    std::string file_name;
    std::string content_type;
    std::filesystem::path path;
};

struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<Header> headers;
    std::optional<std::string> body;  // sent as it is (with the headers' Content-Type)
    std::vector<FilePart> form;       // when not empty, the body is a multipart form of these parts
    // Headers libcurl would add on its own that this request must not carry ("Content-Type" for
    // a POST body, "Expect", "Accept"); names only, each must be a valid header name.
    std::vector<std::string> omitted_headers;
    // When set, looked at all through the exchange (about once a second while nothing arrives):
    // once it holds true, the transfer stops and fails like a broken one, its error ending in
    // "the transfer was cancelled".
    std::shared_ptr<const std::atomic<bool>> cancel;
    // The time limit of this whole exchange, from connecting to the last byte of the body; none:
    // the client's total_timeout.
    std::optional<std::chrono::milliseconds> timeout;
};

struct Response {
    long status = 0;
    std::string url;              // the final URL, after redirects
    std::vector<Header> headers;  // of the final response, names in lower case, in arrival order
    std::string body;             // empty for a body that download_to_file stored

    // The first header of that (lower-case) name.
    [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
    // The body as text, decoded by the charset of Content-Type (see text_decoding.h).
    [[nodiscard]] std::string text() const;
};

// Where an exchange failed, for callers that answer each case differently.
enum class FailureStage {
    request,     // the request could not be built or sent, or no answer came
    body,        // the answer's head came, its body did not arrive whole
    local_file,  // download_to_file could not create its file
    write_file,  // download_to_file could not write, flush or rename its file
};

struct TransferError {
    FailureStage stage;
    Error error;
    // The body passed the client's max_body_bytes (stage body).
    bool body_too_large = false;
    // A redirect could not be followed: one too many in a row, or to a scheme other than http
    // and https (stage request).
    bool redirect_refused = false;
    // What went wrong, in libcurl's words (the end of `error`'s text).
    std::string detail;
};

template <class T>
using TransferResult = std::expected<T, TransferError>;

enum class RedirectPolicy {
    follow,     // to any http or https URL
    same_host,  // only to the same host; a redirect elsewhere is the answer itself
};

struct ClientOptions {
    std::optional<std::chrono::milliseconds> connect_timeout;  // none: libcurl's default
    std::optional<std::chrono::milliseconds> total_timeout;    // none: no limit
    // A transfer that receives no byte for this long fails; none: no limit.
    std::optional<std::chrono::seconds> idle_timeout;
    // A body read into memory (decoded) that would pass this many bytes fails the transfer at the
    // body stage; none: no limit. A 2xx body that download_to_file stores is not limited by it.
    std::optional<std::size_t> max_body_bytes;
    // False accepts any server certificate (self-signed, expired, another host's). Only for
    // an explicit opt-in of the user; never together with credentials of our own.
    bool verify_tls = true;
    long max_redirects = 10;
    RedirectPolicy redirects = RedirectPolicy::follow;
    // False: no "Accept-Encoding" is sent and a body is handed over as the server sent it.
    bool decode_content = true;
    // False: a user name and password in the URL are dropped, never sent, and so are those in the
    // Location of a redirect.
    bool send_url_credentials = true;
    // Sent as "User-Agent" unless the request gives that header itself; none: no such header.
    std::optional<std::string> user_agent;
    // When set, no exchange connects to this port on a loopback address (see
    // loopback_port_guard.h): the address of every connection is checked, after the name was
    // resolved and after every redirect, and so is the URL's host when a proxy carries the
    // request. Such an exchange fails at the request stage, its detail loopback_port_refusal().
    std::optional<std::uint16_t> refused_loopback_port;
    EnvironmentLookup environment = process_environment;  // where proxy variables are read
};

class HttpClient {
public:
    explicit HttpClient(ClientOptions options = {});

    // Sends the request and reads the whole answer into memory. Nothing when the exchange did
    // not complete: the await was cancelled (the exchange stops) or the transfer loop went away.
    [[nodiscard]] boost::asio::awaitable<std::optional<TransferResult<Response>>> exchange(Request request) const;

    // Sends the request; a body answered with a 2xx status goes into `target` through a
    // temporary file in the same folder that is renamed over it once the body is complete, so
    // a failed or refused download leaves an existing file as it was. A new file gets `mode`
    // (before the umask); a replaced one keeps its permissions. Other answers are read into
    // memory and `target` is not touched. The folder must exist. The file is flushed on the
    // process's blocking pool. Nothing when the exchange did not complete, as for exchange().
    [[nodiscard]] boost::asio::awaitable<std::optional<TransferResult<Response>>> download(
        Request request, std::filesystem::path target, mode_t mode = 0666) const;

    // The same, waiting on the calling thread.
    [[nodiscard]] TransferResult<Response> send(const Request& request) const;
    [[nodiscard]] TransferResult<Response> download_to_file(const Request& request,
                                                            const std::filesystem::path& target,
                                                            mode_t mode = 0666) const;

private:
    std::shared_ptr<const ClientOptions> options_;
};

}  // namespace vantrel::net
