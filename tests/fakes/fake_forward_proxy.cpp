// A stand-in for a forward HTTP proxy on the machine, as company networks have them: it takes
// every host name for this machine. A request in absolute form ("GET http://name:port/path")
// goes to that port of 127.0.0.1 in origin form, with its header fields as the client sent them
// (Host among them), and the answer comes back as it is.
//
//   fake_forward_proxy <port or 0> <requests.jsonl>
//
// It prints the port it listens on, then a line feed, on standard output, and exits when its
// standard input closes. As common proxies do, it keeps a client's connection open and reads
// one request after another from it, each framed by its Content-Length or its chunked coding
// exactly as HTTP/1.1 frames a request, until the client closes it or asks to. Every request it
// reads is appended to the requests file as one JSON line, before it is passed on: method,
// target, host, and the bytes it was read from ("raw"; a byte that is not UTF-8 shows as U+FFFD).
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "fakes/loopback_http_server.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Above the largest body an application may send.
constexpr std::uint64_t kBodyLimit = 32u << 20;

std::string log_path;
std::mutex log_mutex;

struct ReadRequest {
    vantrel::fakes::HttpRequest request;
    std::string raw;  // the bytes of the connection it was read from, head and body
};

void record(const ReadRequest& read) {
    const auto& request = read.request;
    const nlohmann::json line = {{"method", std::string(request.method_string())},
                                 {"target", std::string(request.target())},
                                 {"host", std::string(request[http::field::host])},
                                 {"raw", read.raw}};
    std::lock_guard lock(log_mutex);
    std::ofstream(log_path, std::ios::app) << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                                           << '\n';
}

// The next request on the client's connection; `buffer` keeps what arrived beyond it, the start
// of the next one. Nothing once the client has closed or sent what is not a request.
std::optional<ReadRequest> next_request(tcp::socket& client, beast::flat_buffer& buffer) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(kBodyLimit);
    parser.eager(true);
    std::string raw;
    beast::error_code ec;
    bool read_more = buffer.size() == 0;
    while (!parser.is_done()) {
        if (read_more) {
            const std::size_t got = client.read_some(buffer.prepare(64 * 1024), ec);
            if (ec) return std::nullopt;
            buffer.commit(got);
        }
        const std::size_t used = parser.put(buffer.data(), ec);
        raw.append(static_cast<const char*>(buffer.data().data()), used);
        buffer.consume(used);
        if (ec && ec != http::error::need_more) return std::nullopt;
        read_more = ec == http::error::need_more || buffer.size() == 0;
    }
    return ReadRequest{parser.release(), std::move(raw)};
}

http::response<http::string_body> answer(http::status status, std::string text) {
    http::response<http::string_body> response{status, 11};
    response.body() = std::move(text);
    response.prepare_payload();
    return response;
}

// The port and the origin-form target of an absolute http URL; port 0 when it is none.
std::pair<unsigned short, std::string> destination(std::string_view target) {
    constexpr std::string_view kScheme = "http://";
    if (!target.starts_with(kScheme)) return {0, {}};
    target.remove_prefix(kScheme.size());
    const auto slash = target.find('/');
    const std::string_view authority = target.substr(0, slash);
    const std::string path = slash == std::string_view::npos ? "/" : std::string(target.substr(slash));
    const auto colon = authority.rfind(':');
    if (colon == std::string_view::npos) return {80, path};
    return {static_cast<unsigned short>(std::stoi(std::string(authority.substr(colon + 1)))), path};
}

http::response<http::string_body> pass_on(vantrel::fakes::HttpRequest request, tcp::socket& client) {
    const auto [port, path] = destination(request.target());
    if (port == 0) return answer(http::status::bad_request, "not a proxy request");
    tcp::socket upstream(client.get_executor());
    beast::error_code ec;
    upstream.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
    if (ec) return answer(http::status::bad_gateway, ec.message());
    request.target(path);
    request.keep_alive(false);
    http::write(upstream, request, ec);
    if (ec) return answer(http::status::bad_gateway, ec.message());
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(kBodyLimit);
    // The answer to HEAD has a head alone, whatever length it declares.
    parser.skip(request.method() == http::verb::head);
    http::read(upstream, buffer, parser, ec);
    if (ec) return answer(http::status::bad_gateway, ec.message());
    return parser.release();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    log_path = argv[2];
    return vantrel::fakes::serve_loopback_connections("fake_forward_proxy", argv[1], [](tcp::socket client) {
        beast::flat_buffer buffer;
        while (auto read = next_request(client, buffer)) {
            record(*read);
            const bool keep_alive = read->request.keep_alive();
            auto response = pass_on(std::move(read->request), client);
            response.keep_alive(keep_alive);
            beast::error_code ec;
            http::write(client, response, ec);
            if (ec || !keep_alive) return;
        }
    });
}
