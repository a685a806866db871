/*
 * Carries out input, resizing and signals for one session. Each has a lock of its own, so a write
 * waiting on a full input queue holds up neither a resize nor a signal. The signal call does not
 * look up the foreground job itself: the caller gets it from foreground_job and passes it in.
 */
#include "sdk/terminal/terminal_session.h"

#include <fcntl.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vantrel::sdk::terminal {

boost::asio::awaitable<ErrorOr<void>> TerminalSession::write(std::string bytes) {
    namespace asio = boost::asio;
    // Held until the last byte is written, also across the waits, so two writes never mix their
    // bytes.
    auto guard = co_await input_lock_.async_lock(asio::use_awaitable);
    std::span<const std::uint8_t> rest(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    while (!rest.empty()) {
        auto written = CO_TRY(vantrel::process::write_some_terminal_input(input_.get(), rest));
        if (written > 0) {
            // A partial write is normal: of 10 bytes with 4 taken, the next round offers the
            // remaining 6.
            rest = rest.subspan(written);
            continue;
        }
        // The queue is full: wait until the side takes more. The watch has a descriptor of its
        // own, which it closes; the session's stays.
        const int watched = ::fcntl(input_.get(), F_DUPFD_CLOEXEC, 3);
        if (watched < 0) co_return make_error(Error::from_errno(errno));
        asio::posix::stream_descriptor watch(co_await asio::this_coro::executor, watched);
        auto [ec] = co_await watch.async_wait(asio::posix::stream_descriptor::wait_write,
                                              asio::as_tuple(asio::use_awaitable));
        if (ec) co_return make_error(ec.category() == boost::system::system_category()
                                         ? Error::from_errno(ec.value())
                                         : Error(ec.message()));
    }
    co_return ErrorOr<void>{};
}

ErrorOr<void> TerminalSession::resize(vantrel::process::TerminalSize size) {
    size.rows = std::max<std::uint16_t>(size.rows, 1);
    size.cols = std::max<std::uint16_t>(size.cols, 1);
    std::lock_guard lock(master_mutex_);
    return vantrel::process::resize_pseudo_terminal(master_.get(), size);
}

int TerminalSession::foreground_job() {
    std::lock_guard lock(master_mutex_);
    const auto group = vantrel::process::foreground_process_group(master_.get());
    // With the child as 100 and a job in group 140 this gives 140; with the shell itself in front,
    // or when the group cannot be read, it gives 0.
    return group && *group > 0 && *group != child_->pid() ? *group : 0;
}

ErrorOr<void> TerminalSession::signal(int sig, int foreground_job) {
    std::lock_guard lock(child_mutex_);
    // If this fails, the job gets no signal. The check for a job above 0 below is essential: kill
    // takes a negative number as a whole group, but 0 as our own.
    TRY(child_->kill_group(sig));
    // A job that has ended meanwhile is no failure.
    if (foreground_job > 0 && ::kill(-foreground_job, sig) < 0 && errno != ESRCH)
        return make_error(Error::from_errno(errno));
    return {};
}

}  // namespace vantrel::sdk::terminal
