#include "subsystems/tov/server/logic/commands.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "base/json/value.h"
#include "base/text/utf8.h"
#include "runtime/process/spawn.h"

namespace vantrel::tov {

namespace {

struct BlockingSlot {
    std::mutex mutex;
    std::optional<boost::asio::any_io_executor> executor;
};
BlockingSlot& blocking_slot() {
    static BlockingSlot slot;
    return slot;
}

// The command text: what follows the last "cmd=", when the text holds one.
std::string command_text(const std::optional<std::string>& cmd) {
    std::string text = cmd.value_or("");
    if (auto at = text.rfind("cmd="); at != std::string::npos) text = text.substr(at + 4);
    return text;
}

struct Captured {
    std::string out;
    std::string err;
    process::ExitStatus status;
};

// Reads both pipes to their ends (concurrently, so neither can fill up and stall the
// command), then reaps the command.
ErrorOr<Captured> capture(process::Child& child) {
    Captured captured;
    process::UniqueFd out = child.take_stdout();
    process::UniqueFd err = child.take_stderr();
    while (out || err) {
        pollfd fds[2];
        nfds_t n = 0;
        if (out) fds[n++] = {out.get(), POLLIN, 0};
        if (err) fds[n++] = {err.get(), POLLIN, 0};
        if (::poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            return make_error(Error::from_errno(errno));
        }
        for (nfds_t i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            bool is_out = out && fds[i].fd == out.get();
            char buffer[8192];
            ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                (is_out ? out : err).reset();
                continue;
            }
            (is_out ? captured.out : captured.err).append(buffer, static_cast<std::size_t>(got));
        }
    }
    captured.status = TRY(child.wait());
    return captured;
}

}  // namespace

void set_blocking_executor(boost::asio::any_io_executor executor) {
    auto& slot = blocking_slot();
    std::lock_guard lock(slot.mutex);
    slot.executor = std::move(executor);
}

boost::asio::any_io_executor blocking_executor() {
    auto& slot = blocking_slot();
    std::lock_guard lock(slot.mutex);
    return *slot.executor;
}

std::string write_server_response(const ServerResponse& response) {
    json::OrderedValue out = json::OrderedValue::object();
    out["success"] = response.success;
    out["message"] = response.message;
    return json::write(out);
}

boost::asio::awaitable<ServerResponse> run_shell_command(Info info, std::optional<Uuid> conn_id) {
    process::SpawnSpec spec;
    spec.program = "sh";
    spec.args = {"-c", command_text(info.cmd)};
    spec.env_set = {{"VANTREL_COOKIE", info.cookie.value_or("")},
                    {"VANTREL_CONN_ID", conn_id ? conn_id->to_string() : std::string{}}};
    // Commands never share the server's standard streams (they carry its line protocol).
    spec.in = process::Stdio::null;
    if (!info.wait.value_or(false)) {
        // A background start: nobody reads its output or waits for it, so it gets the null
        // device for every stream, and the reaper collects it when it ends.
        spec.out = process::Stdio::null;
        spec.err = process::Stdio::null;
        auto started = process::spawn_detached(spec);
        if (!started) co_return ServerResponse{false, "Error: " + started.error().message};
        co_return ServerResponse{true, ""};
    }
    spec.out = process::Stdio::pipe;
    spec.err = process::Stdio::pipe;
    auto child = process::spawn(spec);
    if (!child) co_return ServerResponse{false, "Error: " + child.error().message};
    auto shared = std::make_shared<process::Child>(std::move(*child));
    std::function<ErrorOr<Captured>()> job = [shared] { return capture(*shared); };
    auto captured = co_await join_blocking(std::move(job));
    if (!captured) co_return ServerResponse{false, "Error: " + captured.error().message};
    if (captured->status.code == 0) co_return ServerResponse{true, text::from_utf8_lossy(captured->out)};
    co_return ServerResponse{false, text::from_utf8_lossy(captured->err)};
}

}  // namespace vantrel::tov
