/*
 * Runs a child process with its three streams piped, and keeps it from stalling on its log by
 * draining standard error on a separate thread. The caller's thread does the rest: wait_for_line
 * reads standard output, and stop writes to standard input, closes it and waits for the exit. The
 * two threads share the error tail, under tail_mutex_. The reader ends when the error pipe does,
 * which is why the destructor kills a running server before it joins.
 */
#include "tov_server/server_process.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace vantrel::bench {

namespace {

constexpr std::size_t kTailBytes = 64 * 1024;

}  // namespace

ErrorOr<std::unique_ptr<ServerProcess>> ServerProcess::start(process::SpawnSpec spec) {
    spec.in = process::Stdio::pipe;
    spec.out = process::Stdio::pipe;
    spec.err = process::Stdio::pipe;
    auto child = TRY(process::spawn(spec));
    return std::unique_ptr<ServerProcess>(new ServerProcess(std::move(child)));
}

ServerProcess::ServerProcess(process::Child child)
    : child_(std::move(child)), in_(child_.take_stdin()), out_(child_.take_stdout()) {
    error_reader_ = std::thread([this, err = child_.take_stderr()] {
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(err.get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            keep_error_tail({buffer, static_cast<std::size_t>(n)});
        }
    });
}

ServerProcess::~ServerProcess() {
    if (auto status = child_.try_wait(); status && !*status) {
        (void)child_.kill(SIGKILL);
        (void)child_.wait();
    }
    error_reader_.join();
}

void ServerProcess::keep_error_tail(std::string_view bytes) {
    std::lock_guard lock(tail_mutex_);
    tail_.append(bytes);
    // Trimmed at twice the size, so that bytes are not shifted on each read: 130000 held plus
    // 16384 read is 146384, over 131072, and the first 80848 go, leaving 65536.
    if (tail_.size() > 2 * kTailBytes) tail_.erase(0, tail_.size() - kTailBytes);
}

std::string ServerProcess::error_tail() const {
    std::lock_guard lock(tail_mutex_);
    return tail_.size() > kTailBytes ? tail_.substr(tail_.size() - kTailBytes) : tail_;
}

ErrorOr<void> ServerProcess::wait_for_line(std::string_view text, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        for (auto end = pending_out_.find('\n'); end != std::string::npos; end = pending_out_.find('\n')) {
            const bool found = std::string_view(pending_out_).substr(0, end).find(text) != std::string_view::npos;
            // Lines up to and including the match are used up; what follows stays for the next
            // call.
            pending_out_.erase(0, end + 1);
            if (found) return {};
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Checked after the buffered lines, so text that has already arrived is found even with no
        // time left.
        if (left.count() <= 0) return make_error("no line with " + std::string(text) + " in time");
        pollfd p{out_.get(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(out_.get(), buffer, sizeof buffer);
        if (n <= 0) return make_error("the server's output ended before a line with " + std::string(text));
        pending_out_.append(buffer, static_cast<std::size_t>(n));
    }
}

void ServerProcess::stop(std::string_view message, std::chrono::milliseconds limit) {
    for (std::string_view left = message; !left.empty();) {
        const ssize_t n = ::write(in_.get(), left.data(), left.size());
        // A server that has exited ends the write with an error, given that main ignores SIGPIPE.
        if (n <= 0) break;
        left.remove_prefix(static_cast<std::size_t>(n));
    }
    // The end of input is itself a stop signal: the bare server's read loop ends on it.
    in_.reset();
    pollfd p{child_.pidfd(), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) (void)child_.kill(SIGKILL);
    (void)child_.wait();
}

}  // namespace vantrel::bench
