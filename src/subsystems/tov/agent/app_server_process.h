// The agent program `codex-app-server` as one agent session sees it: a child started with
// three pipes, one JSON message per line in each direction on its stdin and stdout, and
// free-form diagnostics on its stderr, which a task of its own drains into the log.
//
// The child leads a process group of its own and gets SIGKILL when the server's thread that
// started it ends; shutdown() kills the whole group, so nothing it started outlives the
// session either (unless it left the group), and reaps the child.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

#include "base/error.h"
#include "base/json/value.h"
#include "runtime/spawn/child.h"
#include "runtime/spawn/pipe_reader.h"
#include "runtime/spawn/pipe_writer.h"
#include "runtime/task.h"

namespace vantrel::tov {

namespace asio = boost::asio;

struct AppServerCommand {
    std::string program;
    std::vector<std::string> args;
    std::filesystem::path working_folder;
    // Set on top of the server's own environment.
    std::vector<std::pair<std::string, std::string>> env;
};

// The text of a failed read or write of the child's pipes: the system's error text, or
// "stream did not contain valid UTF-8" for a line that is not UTF-8.
[[nodiscard]] std::string app_server_io_error_text(const boost::system::error_code& ec);

class AppServerProcess {
public:
    // How long shutdown() waits for the stderr pump once the child is reaped: a process that
    // left the child's group may hold its stderr open for ever.
    static constexpr std::chrono::milliseconds default_pump_wait{2000};

    // Starts the child on `executor`'s reactor, in `command.working_folder`. Fails with
    // "failed to spawn <program>" caused by the system's error.
    [[nodiscard]] static ErrorOr<AppServerProcess> spawn(asio::any_io_executor executor,
                                                         const AppServerCommand& command);

    AppServerProcess(AppServerProcess&&) noexcept;
    AppServerProcess& operator=(AppServerProcess&&) noexcept;
    ~AppServerProcess();

    // Logs the message in summary, then writes it compactly (keys in ascending order) and a
    // line feed, all of it, waiting while the pipe is full. A child that has gone gives the
    // system's error text ("Broken pipe (os error 32)").
    asio::awaitable<ErrorOr<void>> write_message(const json::Value& message);

    // Completes with void(boost::system::error_code, std::string): the next line of the
    // child's stdout, asio::error::eof at its end, errc::illegal_byte_sequence for a line
    // that is not UTF-8 (see app_server_io_error_text). Cancelling loses nothing, so the
    // read may race other events in a select. One read at a time.
    template <class CompletionToken>
    auto async_read_line(CompletionToken&& token) {
        return asio::async_initiate<CompletionToken, void(boost::system::error_code, std::string)>(
            [this](LineHandler handler) { start_read_line(std::move(handler)); }, token);
    }

    // The next line if it can be had without waiting, as async_read_line gives it; nothing
    // when the next line needs a wait. Taking the lines that are there this way before waiting
    // saves a wait for each line (see PipeReader::try_read_line for the limits).
    [[nodiscard]] std::optional<std::tuple<boost::system::error_code, std::string>> try_read_line();

    // Kills the child's process group (when the child is not reaped yet), reaps the child and
    // waits for the stderr pump to drain what is left, at most `pump_wait`. Errors of the
    // signal and the wait are ignored. Call it once, on every way out of the session.
    asio::awaitable<void> shutdown(std::chrono::milliseconds pump_wait = default_pump_wait);

    [[nodiscard]] int pid() const noexcept { return child_.pid(); }
    [[nodiscard]] const std::filesystem::path& working_folder() const noexcept { return working_folder_; }

private:
    using LineHandler = asio::any_completion_handler<void(boost::system::error_code, std::string)>;
    AppServerProcess(asio::any_io_executor executor, process::Child child, process::PipeWriter in,
                     process::PipeReader out, rt::TaskHandle<void> stderr_pump,
                     std::filesystem::path working_folder);
    void start_read_line(LineHandler handler);

    asio::any_io_executor executor_;
    process::Child child_;
    process::PipeWriter stdin_;
    process::PipeReader stdout_;
    rt::TaskHandle<void> stderr_pump_;
    std::filesystem::path working_folder_;
};

// The body of the stderr pump: logs each line at warn level (invalid UTF-8 replaced), until
// the end of the pipe; a read error is logged once as "failed reading stderr" and ends it.
asio::awaitable<void> pump_app_server_stderr(process::PipeReader stderr_lines);

}  // namespace vantrel::tov
