// A stand-in for an Ostrel screen server, for the tests of tuiostrel's screen protocol and for
// end-to-end runs of the program. It listens on 127.0.0.1 and speaks the server's side of the
// protocol: sign-on, screen requests, ping and close, all POST to ".../ostrel/ostrel.aspx".
//
//   fake_ostrel_server <port or 0> <script.json> <requests.jsonl> [tls]
//
// With "tls" it speaks HTTPS with a self-signed certificate made at start (for 127.0.0.1), so a
// client must opt out of verification to talk to it.
//
// It prints the port it listens on, then a line feed, on standard output, and exits when its
// standard input closes. The script is read again for every request (so a test may change it);
// the position in its list of screens is kept for the life of the process:
//
//   {"session": "S-1",                       the id handed out at sign-on (default "fake-session")
//    "sign_on": {...} | "sign_on_raw": "..", the sign-on reply (default {"session": <session>})
//    "screens": [                            screen replies, in order; the last one repeats
//      {"reply": {...}, "times": 3,          a JSON reply, answered 3 times (default 1, 0: forever)
//       "status": 500,                       with this HTTP status (default 200)
//       "delay_ms": 2000,                    answered only after this long (a slow server)
//       "pad_to": 67108865,                  the body followed by spaces up to this many bytes,
//                                            written piece by piece, never whole in memory
//       "drip_ms": 50},                      the body sent one byte at a time, this long apart
//      {"raw": "not json"},                  a body that is not JSON
//      {"hold": true}],                      never answered: the request is held open until the
//                                            client goes
//    "ping": "..."}                          the ping reply's body (default "pong")
//
// Requests are told apart by their query: "ping=true" is a ping, "close=on" a close request,
// any other with "session" a screen request, and one without a query the sign-on. A request
// whose session (path segment or query) or, for screens and pings, cookie "sys_sesid" is not the
// script's session is answered 400 with a text body. The close request is answered with an
// empty body.
//
// Every request is appended to the requests file as one JSON line: kind ("sign-on", "screen",
// "ping", "close"), method, target, path, query ([name, value] pairs in order, decoded), headers
// ([name, value] pairs as sent, names in lower case), body (as sent) and form (the body's pairs,
// decoded, as an object).
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "base/text/percent_encoding.h"
#include "fakes/loopback_http_server.h"
#include "fakes/loopback_tls.h"
#include "support/file_contents.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Json = nlohmann::ordered_json;
using Pairs = vantrel::text::FormPairs;

namespace {

constexpr std::string_view kPage = "/ostrel/ostrel.aspx";

std::string script_path;
std::string log_path;
std::mutex state_mutex;    // the screen position and the requests file
std::size_t screen_index = 0;
std::size_t screen_repeats = 0;  // answers given with the current screen

std::optional<std::string> lookup(const Pairs& pairs, std::string_view name) {
    for (const auto& [key, value] : pairs)
        if (key == name) return value;
    return std::nullopt;
}

struct Answer {
    unsigned status = 200;
    std::string content_type;
    std::string body;
    unsigned delay_ms = 0;
    std::size_t pad_to = 0;
    unsigned drip_ms = 0;
    bool hold = false;
};

Answer json_answer(const Json& value, unsigned status = 200) { return {status, "application/json", value.dump()}; }
Answer text_answer(std::string body, unsigned status) { return {status, "text/plain", std::move(body)}; }

// The next screen of the script; the last one repeats once the list is used up.
Answer next_screen(const Json& script) {
    const Json screens = script.value("screens", Json::array());
    if (!screens.is_array() || screens.empty()) return json_answer(Json::object());
    std::lock_guard lock(state_mutex);
    if (screen_index >= screens.size()) screen_index = screens.size() - 1;
    const Json& entry = screens[screen_index];
    unsigned times = entry.value("times", 1u);
    ++screen_repeats;
    if (times != 0 && screen_repeats >= times && screen_index + 1 < screens.size()) {
        ++screen_index;
        screen_repeats = 0;
    }
    unsigned status = entry.value("status", 200u);
    Answer answer = entry.contains("raw") ? text_answer(entry["raw"].get<std::string>(), status)
                                          : json_answer(entry.value("reply", Json::object()), status);
    answer.delay_ms = entry.value("delay_ms", 0u);
    answer.pad_to = entry.value("pad_to", std::size_t{0});
    answer.drip_ms = entry.value("drip_ms", 0u);
    answer.hold = entry.value("hold", false);
    return answer;
}

void record(const Json& line) {
    std::lock_guard lock(state_mutex);
    std::ofstream(log_path, std::ios::app) << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

Answer handle(const http::request<http::string_body>& request) {
    std::string target(request.target());
    auto question = target.find('?');
    std::string path = target.substr(0, question);
    std::string query = question == std::string::npos ? std::string() : target.substr(question + 1);
    Pairs query_pairs = vantrel::text::decode_form_pairs(query);
    Pairs form_pairs = vantrel::text::decode_form_pairs(request.body());

    std::string kind = lookup(query_pairs, "ping") == "true"  ? "ping"
                       : lookup(query_pairs, "close") == "on" ? "close"
                       : lookup(query_pairs, "session")       ? "screen"
                                                              : "sign-on";
    Json line;
    line["kind"] = kind;
    line["method"] = std::string(request.method_string());
    line["target"] = target;
    line["path"] = path;
    line["query"] = Json::array();
    for (const auto& [key, value] : query_pairs) line["query"].push_back(Json::array({key, value}));
    line["headers"] = Json::array();
    for (const auto& field : request) {
        std::string name(field.name_string());
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        line["headers"].push_back(Json::array({name, std::string(field.value())}));
    }
    line["body"] = request.body();
    line["form"] = Json::object();
    for (const auto& [key, value] : form_pairs) line["form"][key] = value;
    record(line);

    Json script = Json::parse(vantrel::test_support::read_file(script_path), nullptr, false);
    if (!script.is_object()) script = Json::object();
    std::string session = script.value("session", std::string("fake-session"));

    if (request.method() != http::verb::post || !path.ends_with(kPage)) return text_answer("not found", 404);
    if (kind == "sign-on") {
        if (script.contains("sign_on_raw")) return text_answer(script["sign_on_raw"].get<std::string>(), 200);
        return json_answer(script.value("sign_on", Json{{"session", session}}));
    }
    std::string segment = path.substr(0, path.size() - kPage.size());
    segment = segment.substr(segment.rfind('/') == std::string::npos ? 0 : segment.rfind('/') + 1);
    if (segment != session || lookup(query_pairs, "session") != session) return text_answer("unknown session", 400);
    if (kind != "close" && std::string(request[http::field::cookie]) != "sys_sesid=" + session)
        return text_answer("missing session cookie", 400);
    if (kind == "ping") return text_answer(script.value("ping", std::string("pong")), 200);
    if (kind == "close") return text_answer("", 200);
    return next_screen(script);
}

// Reads until the client closes the connection (or breaks it).
template <class Stream>
void wait_for_client_to_go(Stream& stream) {
    char byte;
    beast::error_code ec;
    while (!ec) stream.read_some(asio::buffer(&byte, 1), ec);
}

// An answer written piece by piece: the head, then the body one byte at a time (drip_ms) or in
// one piece, then the padding in blocks. Stops when the client has gone.
template <class Stream>
void write_in_pieces(Stream& stream, const Answer& answer) {
    std::size_t length = std::max(answer.body.size(), answer.pad_to);
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " +
                       std::string(http::obsolete_reason(http::int_to_status(answer.status))) + "\r\n";
    if (!answer.content_type.empty()) head += "Content-Type: " + answer.content_type + "\r\n";
    head += "Content-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
    beast::error_code ec;
    asio::write(stream, asio::buffer(head), ec);
    if (answer.drip_ms > 0) {
        for (std::size_t i = 0; i < answer.body.size() && !ec; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(answer.drip_ms));
            asio::write(stream, asio::buffer(&answer.body[i], 1), ec);
        }
    } else {
        asio::write(stream, asio::buffer(answer.body), ec);
    }
    const std::string block(64 * 1024, ' ');
    for (std::size_t left = length - answer.body.size(); left > 0 && !ec;) {
        std::size_t piece = std::min(left, block.size());
        asio::write(stream, asio::buffer(block.data(), piece), ec);
        left -= piece;
    }
}

template <class Stream>
void serve(Stream& stream) {
    const auto request = vantrel::fakes::read_http_request(stream, 16 * 1024 * 1024);
    if (!request) return;
    Answer answer = handle(*request);
    if (answer.hold) {
        wait_for_client_to_go(stream);
        return;
    }
    if (answer.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delay_ms));
    if (answer.pad_to > 0 || answer.drip_ms > 0) {
        write_in_pieces(stream, answer);
        return;
    }
    http::response<http::string_body> response{http::int_to_status(answer.status), 11};
    if (!answer.content_type.empty()) response.set(http::field::content_type, answer.content_type);
    response.set(http::field::connection, "close");
    response.body() = std::move(answer.body);
    response.prepare_payload();
    beast::error_code ec;
    http::write(stream, response, ec);
}

void serve_plain(tcp::socket socket) {
    serve(socket);
    beast::error_code ec;
    socket.shutdown(tcp::socket::shutdown_both, ec);
}

}  // namespace

int main(int argc, char** argv) {
    bool use_tls = argc == 5 && std::string_view(argv[4]) == "tls";
    if (argc != 4 && !use_tls) {
        std::cerr << "usage: fake_ostrel_server <port> <script.json> <requests.jsonl> [tls]\n";
        return 2;
    }
    script_path = argv[2];
    log_path = argv[3];
    std::optional<asio::ssl::context> tls;
    try {
        tls.emplace(asio::ssl::context::tls_server);
        if (use_tls) vantrel::fakes::use_self_signed_certificate(*tls);
    } catch (const std::exception& e) {
        std::cerr << "fake_ostrel_server: " << e.what() << '\n';
        return 1;
    }
    return vantrel::fakes::serve_loopback_connections("fake_ostrel_server", argv[1], [use_tls, &tls](tcp::socket socket) {
        if (use_tls) vantrel::fakes::serve_over_tls(std::move(socket), *tls, [](auto& stream) { serve(stream); });
        else serve_plain(std::move(socket));
    });
}
