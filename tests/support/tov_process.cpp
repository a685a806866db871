/*
 * Runs the subsystem as a child process with all three standard streams on pipes. The test's own
 * thread reads control lines and writes commands, while a second thread collects standard error
 * into a log that both threads reach under one mutex. A watch lets the test's waits end early when
 * the child dies. Calls that end the child on purpose, or wait for its exit, drop the watch first,
 * so that an expected end is not reported as a failure. The exit status is kept once, whether the
 * watch or wait_exit reaps the child.
 */
#include "support/tov_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "runtime/spawn/spawn.h"
#include "support/program_end.h"
#include "support/temp_dir.h"

namespace vantrel::testing {

namespace fs = std::filesystem;

std::string tov_subsystem_path() {
    if (const char* p = std::getenv("TOV_SUBSYSTEM_BIN")) return p;
    return VANTREL_TOV_SUBSYSTEM_PATH;
}

// The log thread and the watch hold pointers and references into this object, so it lives on the
// heap at a fixed address and must outlast both.
struct TovProcess::Impl {
    std::optional<process::Child> child;
    UniqueFd in, out;
    std::string pending;
    TempDir temp_dir{"tov-test"};
    // Standard error, non-blocking; read only with log_mutex held, so that log() can take
    // what is waiting in the pipe without racing the log thread.
    UniqueFd err;
    // Guarded by log_mutex. Once true it stays true and the pipe is not read again.
    bool err_ended = false;
    mutable std::mutex log_mutex;
    mutable std::condition_variable log_changed;
    std::string log;
    std::thread log_thread;
    std::optional<process::ExitStatus> status;
    // Set by the first final_log call, so the wait for the end of standard error is spent once;
    // later calls return the log as it stands.
    bool log_waited = false;
    std::unique_ptr<test_support::ProgramWatch> watch;

    // The log once standard error has ended, or at the bound of any event.
    std::string final_log() {
        std::unique_lock lock(log_mutex);
        if (!log_waited) {
            log_waited = true;
            log_changed.wait_for(lock, test_support::kEventLimit, [&] { return err_ended; });
        }
        return log;
    }

    // Appends what the pipe holds now; false once it has ended. Needs log_mutex.
    bool drain_log_locked() {
        char buffer[4096];
        while (!err_ended) {
            ssize_t n = ::read(err.get(), buffer, sizeof buffer);
            if (n > 0) {
                log.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            // An empty pipe or an interrupted read only ends this round and the stream still
            // counts as open. End of file and any other error end it for good.
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
            err_ended = true;
        }
        log_changed.notify_all();
        return !err_ended;
    }
};

namespace {

// Counts matches that do not overlap: "aa" is found twice in "aaaa". `what` must not be empty,
// because the search moves on by its length.
std::size_t count_of(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

}  // namespace

TovProcess::TovProcess(TovOptions options) : impl_(std::make_unique<Impl>()) {
    process::SpawnSpec spec;
    spec.program = tov_subsystem_path();
    spec.args = options.args;
    if (spec.args.empty() && options.default_args) spec.args = {"--resource-dir", impl_->temp_dir.path().string()};
    if (!options.launcher.empty()) {
        // The two insertions at the front run in reverse order of the result. With the launcher
        // {"prlimit", "--nofile=64:64", "--"}, the program goes in first and the options before
        // it, giving: prlimit --nofile=64:64 -- <program> <args>.
        spec.args.insert(spec.args.begin(), spec.program);
        spec.args.insert(spec.args.begin(), options.launcher.begin() + 1, options.launcher.end());
        spec.program = options.launcher.front();
    }
    spec.env_set = options.env;
    spec.env_unset = options.env_unset;
    if (options.cwd) spec.cwd = *options.cwd;
    spec.in = process::Stdio::pipe;
    spec.out = process::Stdio::pipe;
    spec.err = process::Stdio::pipe;
    auto child = process::spawn(spec);
    if (!child) throw std::runtime_error("cannot start tov-subsystem: " + child.error().message);
    // The pipe ends are taken while `child` still holds them, before it is moved into the Impl.
    impl_->in = child->take_stdin();
    impl_->out = child->take_stdout();
    impl_->err = child->take_stderr();
    ::fcntl(impl_->err.get(), F_SETFL, ::fcntl(impl_->err.get(), F_GETFL) | O_NONBLOCK);
    impl_->child.emplace(std::move(*child));
    // Polling happens without the mutex, so log() can get in while the thread sleeps. If log()
    // empties the pipe first, the read here finds nothing and the thread polls again.
    impl_->log_thread = std::thread([impl = impl_.get()] {
        for (;;) {
            pollfd p{impl->err.get(), POLLIN, 0};
            if (::poll(&p, 1, -1) < 0 && errno != EINTR) break;
            std::lock_guard lock(impl->log_mutex);
            if (!impl->drain_log_locked()) break;
        }
    });
    impl_->watch = test_support::watch_child("tov-subsystem", *impl_->child, impl_->status,
                                             [impl = impl_.get()] { return impl->final_log(); });
}

TovProcess::~TovProcess() {
    impl_->watch.reset();
    // A status means that the child has been reaped and must not be signalled or waited for again.
    // Otherwise it is killed before the join below, since the log thread leaves only when standard
    // error ends.
    if (impl_->child && !impl_->status) {
        (void)impl_->child->kill(SIGKILL);
        (void)impl_->child->wait();
    }
    impl_->in.reset();
    if (impl_->log_thread.joinable()) impl_->log_thread.join();
}

int TovProcess::pid() const { return impl_->child->pid(); }

std::optional<std::string> TovProcess::next_line(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Buffered text comes before the deadline check, so a complete line is returned even with
        // no time left. From "a\nb" the call returns "a" and keeps "b" until its line feed
        // arrives.
        if (auto lf = impl_->pending.find('\n'); lf != std::string::npos) {
            std::string line = impl_->pending.substr(0, lf);
            impl_->pending.erase(0, lf + 1);
            lines_.push_back(line);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !impl_->out) return std::nullopt;
        pollfd p{impl_->out.get(), POLLIN, 0};
        // A time-out or an interrupted poll goes back to the top, where the time left decides.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        ssize_t n = ::read(impl_->out.get(), buffer, sizeof buffer);
        if (n <= 0) {
            // With the output closed, later calls hand out the buffered lines and then return
            // nothing without waiting.
            impl_->out.reset();
            // The output ends with the program: say how it ended, unless the test ended it.
            if (impl_->watch) test_support::poll_until(left, [] { return false; });
            return std::nullopt;
        }
        impl_->pending.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> TovProcess::line_containing(std::string_view text, std::chrono::milliseconds timeout) {
    // One deadline covers all the lines read. Lines that do not match are consumed, but stay in
    // lines().
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        auto line = next_line(left);
        if (!line) return std::nullopt;
        if (line->find(text) != std::string::npos) return line;
    }
    return std::nullopt;
}

bool TovProcess::wait_ready(std::chrono::milliseconds timeout) {
    // The raw text is compared, so the line must hold this pair without spaces around the colon.
    return line_containing("\"event\":\"ready\"", timeout).has_value();
}

void TovProcess::write_stdin(std::string_view bytes) {
    while (!bytes.empty() && impl_->in) {
        // A pipe may take only part of the bytes, so the rest is offered again. An error drops
        // what is left without telling the caller.
        ssize_t n = ::write(impl_->in.get(), bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void TovProcess::close_stdin() {
    // Dropped before the input closes, since the program may end as soon as it sees that.
    impl_->watch.reset();
    impl_->in.reset();
}

void TovProcess::stop() {
    impl_->watch.reset();
    write_stdin("{\"event\":\"stop\"}\n");
}

std::optional<process::ExitStatus> TovProcess::wait_exit(std::chrono::milliseconds timeout) {
    impl_->watch.reset();
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // If the watch has already reaped the child, the loop is skipped and the kept status returned.
    while (!impl_->status) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{impl_->child->pidfd(), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
        // Asked after every poll, whatever poll returned: only try_wait tells whether the child
        // has ended.
        if (auto s = impl_->child->try_wait(); s && *s) impl_->status = **s;
    }
    // The thread leaves at the end of standard error, so after this join the log is complete.
    if (impl_->log_thread.joinable()) impl_->log_thread.join();
    return impl_->status;
}

std::string TovProcess::log() const {
    std::lock_guard lock(impl_->log_mutex);
    // Takes in what the log thread has not yet read, so the caller need not wait for that thread
    // to run.
    impl_->drain_log_locked();
    return impl_->log;
}

bool TovProcess::log_contains(std::string_view text, std::chrono::milliseconds timeout) const {
    return log_count_reaches(text, 1, timeout);
}

bool TovProcess::log_count_reaches(std::string_view text, std::size_t times, std::chrono::milliseconds timeout) const {
    // Each look counts from the start of the log, so `times` is a total that includes what was
    // logged before this call.
    return test_support::poll_until(timeout, [&] { return count_of(log(), text) >= times; });
}

}  // namespace vantrel::testing
