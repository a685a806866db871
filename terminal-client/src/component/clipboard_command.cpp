/*
 * Runs an external program with one of its standard streams connected to a pipe, moves the text
 * through that pipe, then waits for the program to exit. A single deadline, fixed before the
 * start, covers the transfer and the exit together, so slow steps cannot add up beyond the limit.
 * The pipe is made non-blocking and waiting is left to poll, which knows the time left. Where the
 * transfer fails or time runs out, the child is killed and reaped before the error returns, so no
 * zombie process remains.
 */
#include "component/clipboard_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "runtime/spawn/spawn.h"

namespace tuiostrel {

namespace {

using Clock = std::chrono::steady_clock;
using vantrel::Error;
using vantrel::ErrorOr;
using vantrel::process::Child;

// Error texts show the file name alone: "/usr/bin/xclip" appears as "xclip".
std::string name_of(const ClipboardCommand& command) { return command.program.filename().string(); }

int millis_left(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, because poll takes a negative timeout as "wait without limit". Once the
    // deadline has passed, 0 makes poll check a single time and return.
    return left <= 0 ? 0 : static_cast<int>(left);
}

// 1 ready, 0 out of time, -1 error (errno set).
int wait_ready(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        // The time left is worked out again on each turn, so signals that interrupt poll do not
        // extend the wait. A hang-up or an error on the descriptor also counts as ready; the read
        // or write that follows then reports it.
        const int n = ::poll(&p, 1, millis_left(deadline));
        if (n < 0 && errno == EINTR) continue;
        return n < 0 ? -1 : n;
    }
}

Error timed_out(const ClipboardCommand& command) {
    return Error(fmt::format("{} did not finish in time", name_of(command)));
}

// Reaps the child within the deadline, else kills it; a failing exit status is an error.
ErrorOr<void> finish(Child& child, const ClipboardCommand& command, Clock::time_point deadline) {
    // A pidfd becomes readable when its process exits, so poll can wait for the exit with a
    // deadline, which a plain wait could not do.
    const int ready = wait_ready(child.pidfd(), POLLIN, deadline);
    if (ready <= 0) {
        (void)child.kill(SIGKILL);
        (void)child.wait();
        return std::unexpected(ready == 0 ? timed_out(command) : Error::from_errno(errno));
    }
    // The child has already exited here, so this wait collects the status without blocking.
    const auto status = TRY(child.wait());
    if (!status.success())
        return vantrel::make_error(fmt::format("{} failed ({})", name_of(command), status.describe()));
    return {};
}

ErrorOr<Child> start(const ClipboardCommand& command, vantrel::process::Stdio in, vantrel::process::Stdio out) {
    vantrel::process::SpawnSpec spec;
    spec.program = command.program.string();
    spec.args = command.args;
    spec.in = in;
    spec.out = out;
    spec.err = vantrel::process::Stdio::null;
    auto child = vantrel::process::spawn(spec);
    // Keeps the spawn error as the cause beneath a text that names the tool.
    if (!child) return std::unexpected(Error(fmt::format("cannot start {}", name_of(command)), child.error()));
    return child;
}

// Adds O_NONBLOCK to the flags already set. Without it, a write larger than the room in the pipe
// would block until the tool had read enough, even after the deadline.
ErrorOr<void> set_non_blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return std::unexpected(Error::from_errno(errno));
    return {};
}

}  // namespace

ErrorOr<void> run_with_input(const ClipboardCommand& command, std::string_view input,
                             std::chrono::milliseconds time_limit) {
    const auto deadline = Clock::now() + time_limit;
    Child child = TRY(start(command, vantrel::process::Stdio::pipe, vantrel::process::Stdio::null));
    {
        // The inner scope owns the write end. It has to close before finish is called, since a
        // tool that reads to the end of its input would otherwise never exit.
        vantrel::UniqueFd in = child.take_stdin();
        auto fail = [&](Error error) -> ErrorOr<void> {
            in.reset();
            (void)child.kill(SIGKILL);
            (void)child.wait();
            return std::unexpected(std::move(error));
        };
        if (auto ok = set_non_blocking(in.get()); !ok) return fail(ok.error());
        // Empty input skips the loop, and the tool sees the end of its input straight away.
        while (!input.empty()) {
            const int ready = wait_ready(in.get(), POLLOUT, deadline);
            if (ready == 0) return fail(timed_out(command));
            if (ready < 0) return fail(Error::from_errno(errno));
            const ssize_t n = ::write(in.get(), input.data(), input.size());
            if (n < 0) {
                // Neither case is a failure: the loop goes back to poll, which still observes the
                // deadline.
                if (errno == EINTR || errno == EAGAIN) continue;
                return fail(Error(fmt::format("cannot write to {}", name_of(command)), Error::from_errno(errno)));
            }
            // A write may take just part of the text: if 4096 of 10000 bytes fit, the next turn
            // offers the remaining 5904.
            input.remove_prefix(static_cast<std::size_t>(n));
        }
    }  // closing stdin tells the tool that the text is complete
    return finish(child, command, deadline);
}

ErrorOr<std::string> run_for_output(const ClipboardCommand& command, std::chrono::milliseconds time_limit) {
    const auto deadline = Clock::now() + time_limit;
    Child child = TRY(start(command, vantrel::process::Stdio::null, vantrel::process::Stdio::pipe));
    std::string output;
    {
        vantrel::UniqueFd out = child.take_stdout();
        auto fail = [&](Error error) -> ErrorOr<std::string> {
            out.reset();
            (void)child.kill(SIGKILL);
            (void)child.wait();
            return std::unexpected(std::move(error));
        };
        if (auto ok = set_non_blocking(out.get()); !ok) return fail(ok.error());
        char buffer[4096];
        for (;;) {
            const int ready = wait_ready(out.get(), POLLIN, deadline);
            if (ready == 0) return fail(timed_out(command));
            if (ready < 0) return fail(Error::from_errno(errno));
            const ssize_t n = ::read(out.get(), buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                return fail(Error::from_errno(errno));
            }
            // Zero bytes means that the write end has been closed everywhere. The tool may still
            // be running at that point, so finish waits for it below.
            if (n == 0) break;
            output.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // When the tool fails or overruns the limit here, the text read so far is dropped and the
    // error is returned instead.
    TRY(finish(child, command, deadline));
    return output;
}

std::optional<std::filesystem::path> find_program(std::string_view name, std::string_view path_list) {
    while (!path_list.empty()) {
        const auto colon = path_list.find(':');
        const std::string_view folder = path_list.substr(0, colon);
        // Empty entries are skipped and not taken as the current folder:
        // "/usr/local/bin::/usr/bin" searches two folders.
        if (!folder.empty()) {
            std::filesystem::path candidate = std::filesystem::path(folder) / name;
            std::error_code ec;
            // The error_code overload makes a missing file a plain false instead of an exception.
            // The file type is checked as well because folders usually pass the X_OK test too.
            if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        // Without another colon this was the last folder, and colon + 1 would wrap round to 0 and
        // repeat it forever.
        if (colon == std::string_view::npos) break;
        path_list.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

}  // namespace tuiostrel
