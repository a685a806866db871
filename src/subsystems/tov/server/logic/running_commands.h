// The wait-mode shell commands that are running, so that a stop of the server can end them.
// Each command leads a process group of its own; at a stop every group gets SIGTERM, and the
// groups still there after a short bound get SIGKILL. Background commands are not listed:
// they live on by design.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include <boost/asio/awaitable.hpp>

#include "runtime/notify.h"
#include "runtime/spawn/child.h"
#include "base/fs/unique_fd.h"

namespace vantrel::tov {

class RunningCommands {
public:
    // How long commands may take to end after SIGTERM before their groups get SIGKILL, and
    // then how long their captures may take to let go; well below the host's 10 s grace for
    // the whole program, which still has its connections to drain.
    static constexpr std::chrono::milliseconds kTermGrace{2000};
    static constexpr std::chrono::milliseconds kKillWait{500};

    RunningCommands();
    RunningCommands(const RunningCommands&) = delete;
    RunningCommands& operator=(const RunningCommands&) = delete;

    // Keeps a command listed until it is dropped: take it before the command is spawned, and
    // hold it until the command's output has been read to its end and the command reaped. A
    // stop waits for every listing, also for one whose command is still being started.
    class Registration {
    public:
        Registration(Registration&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)), id_(other.id_) {}
        Registration& operator=(Registration&&) = delete;
        Registration(const Registration&) = delete;
        ~Registration();

        // Names the started command of this listing. A command attached while a stop is under
        // way has its group killed at once.
        void attach(std::shared_ptr<process::Child> command);

    private:
        friend class RunningCommands;
        Registration(RunningCommands* owner, std::uint64_t id) : owner_(owner), id_(id) {}
        RunningCommands* owner_;
        std::uint64_t id_;
    };

    // Lists a command about to start, which will lead its own process group. Its process
    // runs before `spawn` returns; listed first, it cannot slip past a stop that comes meanwhile.
    [[nodiscard]] Registration reserve();

    // Turns readable once the stop has sent SIGKILL: a capture that waits for it gives up on
    // pipes that processes outside the command's group still hold open.
    [[nodiscard]] int stop_fd() const noexcept { return stop_fd_.get(); }

    // Ends every listed command: SIGTERM to each group, at most `term_grace` for them all to
    // end, SIGKILL to the groups left, then wakes the captures and gives them at most
    // `kill_wait` to let go. Commands listed later are killed at once.
    boost::asio::awaitable<void> stop_all(std::chrono::milliseconds term_grace = kTermGrace,
                                          std::chrono::milliseconds kill_wait = kKillWait);

private:
    void attach(std::uint64_t id, std::shared_ptr<process::Child> command);
    void remove(std::uint64_t id);
    // Sends `sig` to every listed group; returns how many commands are listed (also those
    // still being started).
    std::size_t signal_all(int sig);
    // True when the list emptied within `limit`.
    boost::asio::awaitable<bool> wait_until_empty(std::chrono::milliseconds limit);

    std::mutex mutex_;
    std::map<std::uint64_t, std::shared_ptr<process::Child>> running_;  // null while starting
    std::uint64_t next_id_ = 1;
    bool stopping_ = false;
    rt::Notify changed_;
    UniqueFd stop_fd_;
};

}  // namespace vantrel::tov
