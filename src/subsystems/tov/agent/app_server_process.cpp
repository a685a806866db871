/*
 * Runs the child from start to reaping and carries lines over its pipes. spawn() opens the three
 * pipes and gives stderr to a pump task; messages go out through write_message(), and both ways of
 * reading stdout pass the same UTF-8 check. shutdown() ends it in a fixed order: kill, reap, close
 * the pipes, then wait for the pump.
 */
#include "subsystems/tov/agent/app_server_process.h"

#include <csignal>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "base/text/utf8.h"
#include "runtime/join_within.h"
#include "runtime/spawn/spawn.h"
#include "subsystems/tov/agent/protocol_log.h"

namespace vantrel::tov {

using boost::system::error_code;

namespace {

constexpr std::string_view kNotUtf8Text = "stream did not contain valid UTF-8";

// The most bytes of the child's stdout or stderr taken by one read.
constexpr std::size_t output_read_size = 8192;

// Also serves as a marker: app_server_io_error_text() compares against this code to pick its text.
error_code not_utf8() { return make_error_code(boost::system::errc::illegal_byte_sequence); }

// An error of the read itself is kept; the line is looked at only when the read succeeded.
void check_utf8(error_code& ec, const std::string& line) {
    if (!ec && !text::is_valid_utf8(line)) ec = not_utf8();
}

// Checks each line of the child's stdout for UTF-8 on its way to the caller.
class ReadUtf8LineOp {
public:
    explicit ReadUtf8LineOp(process::PipeReader& lines) : lines_(lines) {}

    // Called once by async_compose to start the read. The operation then passes itself on as the
    // handler, so the result arrives at the other overload.
    template <class Self>
    void operator()(Self& self) {
        // A composed operation lets only terminal cancellation through by default; this also lets
        // the milder kinds reach the pipe read, which a read racing other events may need.
        self.reset_cancellation_state(asio::enable_total_cancellation());
        lines_.async_read_line(std::move(self));
    }

    template <class Self>
    void operator()(Self& self, error_code ec, std::string line) {
        check_utf8(ec, line);
        self.complete(ec, std::move(line));
    }

private:
    process::PipeReader& lines_;
};

}  // namespace

std::string app_server_io_error_text(const error_code& ec) {
    // Equality includes the category, so an illegal byte sequence reported by the system itself
    // does not match here and gets the system's text below.
    if (ec == not_utf8()) return std::string(kNotUtf8Text);
    // Only system codes hold an errno. Others, such as asio's end of file, bring their own
    // message.
    if (ec.category() == boost::system::system_category()) return Error::from_errno(ec.value()).message;
    return ec.message();
}

ErrorOr<AppServerProcess> AppServerProcess::spawn(asio::any_io_executor executor, const AppServerCommand& command) {
    process::SpawnSpec what{.program = command.program, .args = command.args, .env_set = command.env};
    what.cwd = command.working_folder;
    what.in = process::Stdio::pipe;
    what.out = process::Stdio::pipe;
    what.err = process::Stdio::pipe;
    // Both give_up and shutdown() signal the group, which relies on the child having one of its
    // own.
    what.new_process_group = true;
    what.parent_death_signal = SIGKILL;
    auto started = process::spawn(what);
    if (!started) return make_error(Error(fmt::format("failed to spawn {}", command.program), started.error()));
    process::Child child = std::move(*started);

    // A child whose pipes cannot be set up is dropped: the background reaper reaps it once
    // the kill has ended it.
    auto give_up = [&child](Error error) {
        (void)child.kill_group(SIGKILL);
        return make_error(std::move(error));
    };
    auto in = process::PipeWriter::open(executor, child.take_stdin());
    if (!in) return give_up(in.error());
    auto out = process::PipeReader::open(executor, child.take_stdout(), output_read_size);
    if (!out) return give_up(out.error());
    auto err = process::PipeReader::open(executor, child.take_stderr(), output_read_size);
    if (!err) return give_up(err.error());

    // Started last, when nothing can fail any more, so no early return leaves a pump running. The
    // reader moves into the task, which owns it from here on.
    auto pump = rt::spawn(executor, pump_app_server_stderr(std::move(*err)));
    return AppServerProcess(std::move(executor), std::move(child), std::move(*in), std::move(*out), std::move(pump),
                            command.working_folder);
}

AppServerProcess::AppServerProcess(asio::any_io_executor executor, process::Child child, process::PipeWriter in,
                                   process::PipeReader out, rt::TaskHandle<void> stderr_pump,
                                   std::filesystem::path working_folder)
    : executor_(std::move(executor)),
      child_(std::move(child)),
      stdin_(std::move(in)),
      stdout_(std::move(out)),
      stderr_pump_(std::move(stderr_pump)),
      working_folder_(std::move(working_folder)) {}

// The coroutines and pending reads refer to this object and its members, so it must not be moved
// or destroyed while one of them is under way.
AppServerProcess::AppServerProcess(AppServerProcess&&) noexcept = default;
AppServerProcess& AppServerProcess::operator=(AppServerProcess&&) noexcept = default;
AppServerProcess::~AppServerProcess() = default;

asio::awaitable<ErrorOr<void>> AppServerProcess::write_message(const json::Value& message) {
    // Logged before the write, so a message that fails to go out is in the log too.
    summarize_protocol_message(kSent, kAppServerPeer, message);
    std::string bytes = json::write(message);
    bytes += '\n';
    auto [ec, written] = co_await stdin_.async_write(std::move(bytes), asio::as_tuple(asio::use_awaitable));
    if (ec) co_return make_error(app_server_io_error_text(ec));
    co_return ErrorOr<void>{};
}

void AppServerProcess::start_read_line(LineHandler handler) {
    // The operation keeps only a reference to `stdout_`, which has to stay in place until the
    // handler has run.
    asio::async_compose<LineHandler, void(error_code, std::string)>(ReadUtf8LineOp(stdout_), handler);
}

std::optional<std::tuple<error_code, std::string>> AppServerProcess::try_read_line() {
    auto read = stdout_.try_read_line();
    // An empty result passes through unchanged; a line that is there gets the same check as in the
    // waiting read.
    if (read) check_utf8(std::get<0>(*read), std::get<1>(*read));
    return read;
}

asio::awaitable<void> AppServerProcess::shutdown(std::chrono::milliseconds pump_wait) {
    // The group, not only the child: what the child started in it goes too. Nothing happens
    // once the child was reaped, as its pid and group may belong to others by then.
    (void)child_.kill_group(SIGKILL);
    (void)co_await child_.async_wait(executor_, asio::as_tuple(asio::use_awaitable));
    stdin_.close();
    stdout_.close();

    // The pump owns the stderr reader, so that pipe cannot be closed here like the other two; the
    // pump has to see its end by itself, hence the limit.
    co_await rt::join_within(&stderr_pump_, pump_wait);
}

// Takes the reader by value so that it lives in the coroutine's frame, independent of the process
// object.
asio::awaitable<void> pump_app_server_stderr(process::PipeReader stderr_lines) {
    for (;;) {
        auto [ec, line] = co_await stderr_lines.async_read_line(asio::as_tuple(asio::use_awaitable));
        // The end of the pipe, or the stop gave up waiting for it.
        if (ec == asio::error::eof || ec == asio::error::operation_aborted) co_return;
        if (ec) {
            log::warn(kAppServerLog, "failed reading stderr", {{"error", app_server_io_error_text(ec)}});
            co_return;
        }
        // This reader does no UTF-8 check, so bad bytes are replaced here; unlike on stdout, they
        // do not turn the line into an error.
        log::warn(kAppServerLog, "codex-app-server stderr", {{"line", text::from_utf8_lossy(line)}});
    }
}

}  // namespace vantrel::tov
