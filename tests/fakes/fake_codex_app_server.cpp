// Stands in for the agent program `codex-app-server` in tests: one compact JSON object per line
// on stdin and stdout, no "jsonrpc" member in what it writes, ids echoed as they came, answers
// from the other side accepted with or without "jsonrpc": "2.0", diagnostics on stderr.
//
// Without a script it answers like the real program:
//   "initialize"            {"userAgent": "fake-codex-app-server"}
//   "account/login/start"   "apiKey" with a text key: {"type": "apiKey"}; "chatgpt": {"type":
//                           "chatgpt", "loginId", "authUrl"}; a null key or any other type:
//                           error -32600
//   "account/read"          {"account": null, "requiresOpenaiAuth": true}
//   "thread/start"          {"thread": {"id": "thread-fake"}}
//   "turn/start"            {"turn": {"id": "turn-<n>"}}, then "turn/started" and "turn/completed"
//   "fake/echo"             {"line": the request line as it arrived, "params": its params}
//   any other request       {}
// Notifications (no "id") and answers to its own requests get no answer.
//
// FAKE_CODEX_SCRIPT names a JSON file that changes this:
//   {"start": [actions], "methods": {"<method>": {"result": v} | {"error": v} | {"echo": true} |
//                                               {"actions": [actions]} | both},
//    "received": "<path>"}
// "echo" answers as "fake/echo" does, so a test sees the request as it arrived. A method's
// "actions" run after its answer; without "result", "error" or "echo" no answer is sent.
// With "received", every line read from stdin is appended to that file, as it came (without its
// line ending), before it is answered.
// Actions, in order:
//   {"send": value}                write the value as one line (e.g. an approval request)
//   {"send_crlf": value}           the same, ending in CR LF
//   {"stdout": "text"}             write the text and a line feed
//   {"stdout_hex": "ff0a"}         write these bytes (no line feed added)
//   {"stderr": "text"}             write the text and a line feed on stderr
//   {"stderr_hex": "ff0a"}         write these bytes on stderr
//   {"stderr_flood": n}            write n lines on stderr from a thread of their own
//   {"produce": {"count": n, "line": "text"}}   write the line n times, as fast as it can
//   {"grandchild": "group" | "session"}  start a process that sleeps for a long time, holding
//                                  stdout and stderr open, in this process's group or in a new
//                                  session; announced as {"method": "fake/grandchild",
//                                  "params": {"pid": n}}
//   {"exit": code}                 exit at once with the code
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

std::vector<std::thread> floods;

void write_fd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) std::_Exit(3);  // the reader has gone
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string from_hex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

void send(const Json& message, std::string_view ending = "\n") {
    write_fd(STDOUT_FILENO, message.dump(-1, ' ', false, Json::error_handler_t::replace) + std::string(ending));
}

void produce(const Json& stream) {
    const std::string line = stream.value("line", std::string("{}")) + "\n";
    const long count = stream.value("count", 0L);
    std::string batch;
    for (long i = 0; i < count; ++i) {
        batch += line;
        if (batch.size() >= 65536) {
            write_fd(STDOUT_FILENO, batch);
            batch.clear();
        }
    }
    write_fd(STDOUT_FILENO, batch);
}

void start_grandchild(const std::string& where) {
    int ready[2];
    if (::pipe(ready) != 0) std::_Exit(4);
    const pid_t pid = ::fork();
    if (pid < 0) std::_Exit(4);
    if (pid == 0) {
        if (where == "session") ::setsid();
        ::close(ready[0]);
        ::close(ready[1]);  // tells the parent it has left the group when asked to
        ::close(STDIN_FILENO);
        for (int i = 0; i < 600; ++i) ::sleep(1);
        std::_Exit(0);
    }
    ::close(ready[1]);
    char c;
    while (::read(ready[0], &c, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    send({{"method", "fake/grandchild"}, {"params", {{"pid", pid}}}});
}

void run(const Json& actions) {
    if (!actions.is_array()) return;
    for (const Json& action : actions) {
        if (action.contains("send")) send(action["send"]);
        if (action.contains("send_crlf")) send(action["send_crlf"], "\r\n");
        if (action.contains("stdout")) write_fd(STDOUT_FILENO, action["stdout"].get<std::string>() + "\n");
        if (action.contains("stdout_hex")) write_fd(STDOUT_FILENO, from_hex(action["stdout_hex"].get<std::string>()));
        if (action.contains("stderr")) write_fd(STDERR_FILENO, action["stderr"].get<std::string>() + "\n");
        if (action.contains("stderr_hex")) write_fd(STDERR_FILENO, from_hex(action["stderr_hex"].get<std::string>()));
        if (action.contains("stderr_flood")) {
            const long lines = action["stderr_flood"].get<long>();
            floods.emplace_back([lines] {
                const std::string padding(80, 'x');
                for (long i = 0; i < lines; ++i)
                    write_fd(STDERR_FILENO, "noise " + std::to_string(i) + " " + padding + "\n");
            });
        }
        if (action.contains("produce")) produce(action["produce"]);
        if (action.contains("grandchild")) start_grandchild(action["grandchild"].get<std::string>());
        if (action.contains("exit")) {
            for (auto& flood : floods) flood.join();
            std::_Exit(action["exit"].get<int>());
        }
    }
}

Json error(int code, std::string message) { return {{"code", code}, {"message", std::move(message)}}; }

// The answer of the real program: {"result": ...} or {"error": ...}.
Json default_answer(const std::string& method, const Json& params, const std::string& line, int& turns) {
    if (method == "initialize") return {{"result", {{"userAgent", "fake-codex-app-server"}}}};
    if (method == "account/login/start") {
        const std::string type = params.is_object() && params.value("type", Json()).is_string()
                                     ? params["type"].get<std::string>()
                                     : std::string();
        if (type == "apiKey") {
            if (!params.contains("apiKey") || !params["apiKey"].is_string())
                return {{"error", error(-32600, "Invalid request: apiKey must be a string")}};
            return {{"result", {{"type", "apiKey"}}}};
        }
        if (type == "chatgpt")
            return {{"result",
                     {{"type", "chatgpt"}, {"loginId", "login-fake"}, {"authUrl", "http://127.0.0.1:1/auth"}}}};
        return {{"error", error(-32600, "Invalid request: unknown variant `" + type + "`")}};
    }
    if (method == "account/read") return {{"result", {{"account", nullptr}, {"requiresOpenaiAuth", true}}}};
    if (method == "thread/start") return {{"result", {{"thread", {{"id", "thread-fake"}}}}}};
    if (method == "turn/start") return {{"result", {{"turn", {{"id", "turn-" + std::to_string(++turns)}}}}}};
    if (method == "fake/echo") return {{"result", {{"line", line}, {"params", params}}}};
    return {{"result", Json::object()}};
}

// After the default answer: what the real program sends next.
void default_follow_up(const std::string& method, int turns) {
    if (method != "turn/start") return;
    const Json turn = {{"id", "turn-" + std::to_string(turns)}};
    send({{"method", "turn/started"}, {"params", {{"turn", turn}}}});
    send({{"method", "turn/completed"}, {"params", {{"turn", turn}}}});
}

Json load_script() {
    const char* path = std::getenv("FAKE_CODEX_SCRIPT");
    if (path == nullptr || *path == '\0') return Json::object();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    Json script = Json::parse(text.str(), nullptr, false);
    if (script.is_discarded()) {
        std::cerr << "fake-codex-app-server: unreadable script " << path << "\n";
        std::_Exit(5);
    }
    return script;
}

}  // namespace

int main() {
    const Json script = load_script();
    run(script.value("start", Json::array()));
    const Json methods = script.value("methods", Json::object());
    const std::string received_path = script.value("received", std::string());
    const int received =
        received_path.empty() ? -1 : ::open(received_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (!received_path.empty() && received < 0) std::_Exit(6);
    int turns = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (received >= 0) write_fd(received, line + "\n");
        const Json message = Json::parse(line, nullptr, false);
        if (message.is_discarded() || !message.is_object()) {
            write_fd(STDERR_FILENO, "fake-codex-app-server: not a JSON object: " + line + "\n");
            continue;
        }
        if (!message.contains("method") || !message["method"].is_string()) continue;  // an answer to us
        const std::string method = message["method"].get<std::string>();
        const bool request = message.contains("id");
        const Json params = message.value("params", Json());
        const auto scripted = methods.find(method);
        if (scripted != methods.end()) {
            Json answer;
            if (scripted->contains("result")) answer = {{"result", (*scripted)["result"]}};
            if (scripted->contains("error")) answer = {{"error", (*scripted)["error"]}};
            if (scripted->value("echo", false)) answer = default_answer("fake/echo", params, line, turns);
            if (request && !answer.is_null()) {
                answer["id"] = message["id"];
                send(answer);
            }
            run(scripted->value("actions", Json::array()));
            continue;
        }
        if (!request) continue;
        Json answer = default_answer(method, params, line, turns);
        answer["id"] = message["id"];
        send(answer);
        default_follow_up(method, turns);
    }
    for (auto& flood : floods) flood.join();
    return 0;
}
