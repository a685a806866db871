// A stand-in for a remote application server, for tests of the HTTP client and of the stream
// files. It listens on 127.0.0.1 and answers every request from a script file that it reads
// again for each request, so a test can change the answers between two calls.
//
//   fake_remote_server <port or 0> <script.json> <requests.jsonl> [--tls]
//
// With --tls it speaks HTTPS only, with a self-signed certificate for 127.0.0.1 made at start.
//
// It prints the port it listens on, then a line feed, on standard output, and exits when its
// standard input closes. The script is a JSON array of routes; the first route whose "method"
// (when given) and "prefix" (a prefix of the request target) match answers:
//
//   {"method": "GET", "prefix": "/nx4-services/hubGate.aspx", "status": 200,
//    "headers": {"content-type": "text/plain; charset=latin1"},
//    "header_list": [["set-cookie", "a=1"], ["set-cookie", "b=2"]],   (after "headers", in order)
//    "body": "text" | "body_hex": "e9e8",
//    "pad_to": 1000,        (the body followed by spaces up to this many bytes)
//    "truncate": true,      (announce 100 bytes more than are sent, then close)
//    "stall": true,         (announce 100 bytes more than are sent, then wait for the client to go)
//    "trailer": ["x-sum", "1"],  (send the body in one chunk, then this trailer field)
//    "hang": true}          (answer nothing, and wait for the client to go)
//
// No route gives 404. Every request is appended to the requests file as one JSON line:
// method, target, host, cookie (null when absent), accept_encoding, content_type,
// content_length, body, headers (every [name, value] pair as sent), and for multipart/form-data
// bodies the parts (name, filename, content_type, body).
#include <strings.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "fakes/loopback_http_server.h"
#include "fakes/loopback_tls.h"
#include "support/file_contents.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Json = nlohmann::ordered_json;

namespace {

std::string script_path;
std::string log_path;
std::mutex log_mutex;

std::string from_hex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::optional<std::string> parameter(const std::string& header, const std::string& name) {
    auto at = header.find(name + "=");
    if (at == std::string::npos) return std::nullopt;
    std::string value = header.substr(at + name.size() + 1);
    if (!value.empty() && value.front() == '"') return value.substr(1, value.find('"', 1) - 1);
    return value.substr(0, value.find(';'));
}

Json multipart_parts(const std::string& body, const std::string& boundary) {
    Json parts = Json::array();
    const std::string delimiter = "--" + boundary;
    std::size_t at = body.find(delimiter);
    while (at != std::string::npos) {
        std::size_t start = at + delimiter.size();
        if (body.compare(start, 2, "--") == 0) break;
        start += 2;  // CRLF after the delimiter
        std::size_t head_end = body.find("\r\n\r\n", start);
        std::size_t next = body.find("\r\n" + delimiter, start);
        if (head_end == std::string::npos || next == std::string::npos) break;
        std::string head = body.substr(start, head_end - start);
        Json part;
        part["name"] = parameter(head, "name").value_or("");
        part["filename"] = parameter(head, "filename").value_or("");
        std::string type;
        std::istringstream lines(head);
        for (std::string line; std::getline(lines, line);) {
            if (line.size() > 13 && strncasecmp(line.c_str(), "content-type:", 13) == 0) {
                type = line.substr(13);
                type.erase(0, type.find_first_not_of(' '));
                if (!type.empty() && type.back() == '\r') type.pop_back();
            }
        }
        part["content_type"] = type;
        part["body"] = body.substr(head_end + 4, next - head_end - 4);
        parts.push_back(std::move(part));
        at = next + 2;
    }
    return parts;
}

void record(const http::request<http::string_body>& request) {
    Json line;
    line["method"] = std::string(request.method_string());
    line["target"] = std::string(request.target());
    line["host"] = std::string(request[http::field::host]);
    auto cookie = request.find(http::field::cookie);
    line["cookie"] = cookie == request.end() ? Json(nullptr) : Json(std::string(cookie->value()));
    line["accept_encoding"] = std::string(request[http::field::accept_encoding]);
    std::string content_type(request[http::field::content_type]);
    line["content_type"] = content_type;
    line["content_length"] = std::string(request[http::field::content_length]);
    line["body"] = request.body();
    Json headers = Json::array();
    for (const auto& field : request) headers.push_back(Json::array({std::string(field.name_string()), std::string(field.value())}));
    line["headers"] = std::move(headers);
    if (content_type.starts_with("multipart/form-data"))
        line["parts"] = multipart_parts(request.body(), parameter(content_type, "boundary").value_or(""));
    std::lock_guard lock(log_mutex);
    std::ofstream(log_path, std::ios::app) << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

Json route_for(const http::request<http::string_body>& request) {
    Json script = Json::parse(vantrel::test_support::read_file(script_path), nullptr, false);
    if (script.is_array()) {
        for (const auto& route : script) {
            if (route.contains("method") && route["method"].get<std::string>() != request.method_string()) continue;
            if (!std::string_view(request.target()).starts_with(route.value("prefix", std::string()))) continue;
            return route;
        }
    }
    return Json{{"status", 404}, {"body", "no route"}};
}

// Reads until the client goes away.
template <class Stream>
void wait_for_the_client(Stream& stream) {
    beast::error_code ec;
    char byte;
    while (!ec) stream.read_some(asio::buffer(&byte, 1), ec);
}

template <class Stream>
void answer(Stream& socket, const Json& route) {
    if (route.value("hang", false)) return wait_for_the_client(socket);
    std::string body = route.contains("body_hex") ? from_hex(route["body_hex"].get<std::string>())
                                                  : route.value("body", std::string());
    body.resize(std::max(body.size(), route.value("pad_to", std::size_t{0})), ' ');
    unsigned status = route.value("status", 200u);
    std::ostringstream head;
    head << "HTTP/1.1 " << status << ' ' << http::obsolete_reason(http::int_to_status(status)) << "\r\n";
    if (route.contains("headers"))
        for (const auto& [name, value] : route["headers"].items()) head << name << ": " << value.template get<std::string>() << "\r\n";
    if (route.contains("header_list"))
        for (const auto& pair : route["header_list"])
            head << pair.at(0).get<std::string>() << ": " << pair.at(1).get<std::string>() << "\r\n";
    bool stall = route.value("stall", false);
    bool truncate = stall || route.value("truncate", false);
    std::string payload = body;
    if (route.contains("trailer")) {
        head << "transfer-encoding: chunked\r\n";
        std::ostringstream chunked;
        if (!body.empty()) chunked << std::hex << body.size() << "\r\n" << body << "\r\n";
        chunked << "0\r\n" << route["trailer"].at(0).get<std::string>() << ": " << route["trailer"].at(1).get<std::string>()
                << "\r\n\r\n";
        payload = chunked.str();
    } else {
        head << "content-length: " << body.size() + (truncate ? 100 : 0) << "\r\n";
    }
    head << "connection: close\r\n\r\n";
    beast::error_code ec;
    asio::write(socket, asio::buffer(head.str() + payload), ec);
    if (stall && !ec) wait_for_the_client(socket);
}

template <class Stream>
void serve_stream(Stream& stream) {
    const auto request = vantrel::fakes::read_http_request(stream, 64 * 1024 * 1024);
    if (!request) return;
    record(*request);
    answer(stream, route_for(*request));
}

void serve(tcp::socket socket) {
    serve_stream(socket);
    beast::error_code ec;
    socket.shutdown(tcp::socket::shutdown_both, ec);
}

}  // namespace

int main(int argc, char** argv) {
    const bool tls = argc == 5 && std::string_view(argv[4]) == "--tls";
    if (argc != 4 && !tls) {
        std::cerr << "usage: fake_remote_server <port> <script.json> <requests.jsonl> [--tls]\n";
        return 2;
    }
    script_path = argv[2];
    log_path = argv[3];
    if (!tls) return vantrel::fakes::serve_loopback_connections("fake_remote_server", argv[1], serve);
    auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
    try {
        vantrel::fakes::use_self_signed_certificate(*context);
    } catch (const std::exception& e) {
        std::cerr << "fake_remote_server: " << e.what() << '\n';
        return 1;
    }
    return vantrel::fakes::serve_loopback_connections("fake_remote_server", argv[1], [context](tcp::socket socket) {
        vantrel::fakes::serve_over_tls(std::move(socket), *context, [](auto& stream) { serve_stream(stream); });
    });
}
