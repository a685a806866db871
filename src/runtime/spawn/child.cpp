/*
 * Signals, reaps and lets go of a child process through a shared state_, which a moved-from Child
 * no longer has, so each operation checks it first. try_wait(), wait() and the destructor all
 * learn of an exit from the same poll_exit() call. Errno values coming from the state are turned
 * into Error objects here.
 */
#include "runtime/spawn/child.h"

#include <poll.h>

#include <cerrno>

#include "runtime/spawn/reaper.h"

namespace vantrel::process {

namespace {

constexpr const char* moved_from_text = "the child was moved away";
constexpr const char* no_group_text = "the child does not lead its own process group";

}  // namespace

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        // Must come before state_ is overwritten, or a child still running here would never reach
        // the reaper.
        release_to_reaper();
        state_ = std::move(other.state_);
        stdin_ = std::move(other.stdin_);
        stdout_ = std::move(other.stdout_);
        stderr_ = std::move(other.stderr_);
    }
    return *this;
}

Child::~Child() { release_to_reaper(); }

void Child::release_to_reaper() noexcept {
    if (!state_) return;
    const auto reaped = state_->poll_exit();
    // Two layers: the outer one holds an errno on failure, the inner one is empty while the child
    // runs. Only a successful poll with no status hands the state over.
    if (reaped && !reaped->has_value()) detail::reap_in_background(std::move(state_));
    state_.reset();
}

int Child::pid() const noexcept { return state_ ? state_->pid() : -1; }

int Child::pidfd() const noexcept { return state_ ? state_->pidfd() : -1; }

ErrorOr<void> Child::kill(int sig) {
    if (!state_) return make_error(moved_from_text);
    if (auto sent = state_->send_signal(sig); !sent) return make_error(Error::from_errno(sent.error()));
    return {};
}

ErrorOr<void> Child::kill_group(int sig) {
    if (!state_) return make_error(moved_from_text);
    if (!state_->leads_group()) return make_error(no_group_text);
    if (auto sent = state_->send_group_signal(sig); !sent) return make_error(Error::from_errno(sent.error()));
    return {};
}

ErrorOr<std::optional<ExitStatus>> Child::try_wait() {
    if (!state_) return make_error(moved_from_text);
    auto reaped = state_->poll_exit();
    if (!reaped) return make_error(Error::from_errno(reaped.error()));
    return *reaped;
}

ErrorOr<ExitStatus> Child::wait() {
    if (!state_) return make_error(moved_from_text);
    for (;;) {
        auto reaped = state_->poll_exit();
        if (!reaped) return make_error(Error::from_errno(reaped.error()));
        if (*reaped) return **reaped;
        // The pidfd turns readable when the child exits; the lock is not held meanwhile,
        // so other threads can still signal the child.
        pollfd watch{state_->pidfd(), POLLIN, 0};
        // With no timeout this sleeps until an event; a signal (EINTR) merely leads to another
        // poll_exit() and a new sleep.
        if (::poll(&watch, 1, -1) < 0 && errno != EINTR) return make_error(Error::from_errno(errno));
    }
}

}  // namespace vantrel::process
