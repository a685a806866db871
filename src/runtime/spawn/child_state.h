// The shared record of one started child: its pid, its pidfd and, once reaped, how
// it ended. Child, its pending async waits and the background reaper all hold it;
// every reap and every signal goes through its lock, so a signal can never reach a
// pid that was already reaped (and maybe reused).
#pragma once

#include <expected>
#include <mutex>
#include <optional>

#include "runtime/spawn/exit_status.h"
#include "base/fs/unique_fd.h"

namespace vantrel::process::detail {

class ChildState {
public:
    // `kept`: the keeper knows the child (keeper.h) and is told when it is reaped.
    ChildState(int pid, UniqueFd pidfd, bool leads_group, bool kept = false) noexcept
        : pid_(pid), pidfd_(std::move(pidfd)), leads_group_(leads_group), kept_(kept) {}
    ChildState(const ChildState&) = delete;
    ChildState& operator=(const ChildState&) = delete;

    [[nodiscard]] int pid() const noexcept { return pid_; }
    // Stays open for the life of this record, also after the child was reaped.
    [[nodiscard]] int pidfd() const noexcept { return pidfd_.get(); }
    [[nodiscard]] bool leads_group() const noexcept { return leads_group_; }

    // How the child ended, if it was reaped already.
    [[nodiscard]] std::optional<ExitStatus> status() const;

    // Reaps the child if it has exited, without blocking. Empty while it still runs;
    // errors are errno values.
    std::expected<std::optional<ExitStatus>, int> poll_exit();

    // Signals the child, or its process group; does nothing once it was reaped.
    // Errors are errno values.
    std::expected<void, int> send_signal(int sig);
    std::expected<void, int> send_group_signal(int sig);

private:
    const int pid_;
    const UniqueFd pidfd_;
    const bool leads_group_;
    const bool kept_;
    mutable std::mutex mutex_;
    std::optional<ExitStatus> status_;
};

}  // namespace vantrel::process::detail
