// A stand-in for a forward HTTP proxy on the machine, as company networks have them: it takes
// every host name for this machine. A request in absolute form ("GET http://name:port/path")
// goes to that port of 127.0.0.1 in origin form, with its header fields as the client sent them
// (Host among them), and the answer comes back as it is.
//
//   fake_forward_proxy <port or 0> <requests.jsonl>
//
// It prints the port it listens on, then a line feed, on standard output, and exits when its
// standard input closes. Every request is appended to the requests file as one JSON line:
// method, target, host. One request a connection.
#include <fstream>
#include <mutex>
#include <string>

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

std::string log_path;
std::mutex log_mutex;

void record(const vantrel::fakes::HttpRequest& request) {
    const nlohmann::json line = {{"method", std::string(request.method_string())},
                                 {"target", std::string(request.target())},
                                 {"host", std::string(request[http::field::host])}};
    std::lock_guard lock(log_mutex);
    std::ofstream(log_path, std::ios::app) << line.dump() << '\n';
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
    http::write(upstream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(upstream, buffer, response);
    return response;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    log_path = argv[2];
    return vantrel::fakes::serve_loopback_connections("fake_forward_proxy", argv[1], [](tcp::socket client) {
        auto request = vantrel::fakes::read_http_request(client, 1 << 20);
        if (!request) return;
        record(*request);
        auto response = pass_on(std::move(*request), client);
        response.keep_alive(false);
        http::write(client, response);
    });
}
