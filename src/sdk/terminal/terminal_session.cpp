#include "sdk/terminal/terminal_session.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>

namespace vantrel::sdk::terminal {

ErrorOr<void> TerminalSession::write(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(input_mutex_);
    return vantrel::process::write_terminal_input(input_.get(), bytes);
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
    return group && *group > 0 && *group != child_->pid() ? *group : 0;
}

ErrorOr<void> TerminalSession::signal(int sig, int foreground_job) {
    std::lock_guard lock(child_mutex_);
    TRY(child_->kill_group(sig));
    // A job that has ended meanwhile is no failure.
    if (foreground_job > 0 && ::kill(-foreground_job, sig) < 0 && errno != ESRCH)
        return make_error(Error::from_errno(errno));
    return {};
}

}  // namespace vantrel::sdk::terminal
