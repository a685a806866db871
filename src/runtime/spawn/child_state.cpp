/*
 * Asks the kernel for a child's end and keeps the first answer. poll_exit stores the translated
 * status, and later calls return that copy without another wait. status only reads the copy, so it
 * stays empty for an exited child until poll_exit has reaped it. Both signal methods check the
 * copy under the same lock before their system call.
 */
#include "runtime/spawn/child_state.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "runtime/spawn/keeper.h"

namespace vantrel::process::detail {

namespace {

ExitStatus status_from(const siginfo_t& info) {
    ExitStatus status;
    switch (info.si_code) {
        case CLD_EXITED: status.code = info.si_status; break;
        case CLD_DUMPED:
            status.signal = info.si_status;
            status.core_dumped = true;
            break;
        default: status.signal = info.si_status; break;
    }
    return status;
}

}  // namespace

std::optional<ExitStatus> ChildState::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::expected<std::optional<ExitStatus>, int> ChildState::poll_exit() {
    std::lock_guard lock(mutex_);
    if (status_) return status_;
    // Zeroed first, because with WNOHANG a successful waitid that finds no exited child is
    // recognised by si_pid still being 0.
    siginfo_t info{};
    int rc;
    do {
        rc = ::waitid(P_PIDFD, static_cast<id_t>(pidfd_.get()), &info, WEXITED | WNOHANG);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) return std::unexpected(errno);
    if (info.si_pid == 0) return std::nullopt;  // still running
    status_ = status_from(info);
    if (kept_) forget_reaped(pid_);
    return status_;
}

std::expected<void, int> ChildState::send_signal(int sig) {
    std::lock_guard lock(mutex_);
    if (status_) return {};
    if (::syscall(SYS_pidfd_send_signal, pidfd_.get(), sig, nullptr, 0) < 0 && errno != ESRCH)
        return std::unexpected(errno);
    return {};
}

std::expected<void, int> ChildState::send_group_signal(int sig) {
    // Refused even after the reap, since this check comes before the one on status_.
    if (!leads_group_) return std::unexpected(EPERM);
    std::lock_guard lock(mutex_);
    // While the leader is not reaped its pid, and so the group id, cannot be reused.
    if (status_) return {};
    if (::kill(-pid_, sig) < 0 && errno != ESRCH) return std::unexpected(errno);
    return {};
}

}  // namespace vantrel::process::detail
