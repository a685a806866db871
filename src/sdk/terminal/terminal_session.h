// One running terminal session: its owner, its pseudo-terminal's controlling side for input and
// resizing, its child to signal, the latest known exit state, and the lock that serialises its
// stops. Shared by the table, the commands and the stops; the last of them closes its handles.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/fs/unique_fd.h"
#include "runtime/mutex.h"
#include "runtime/spawn/child.h"
#include "runtime/spawn/pseudo_terminal.h"
#include "runtime/watch.h"

namespace vantrel::sdk::terminal {

struct TerminalExitState {
    enum class Kind { running, exited, wait_failed };
    Kind kind = Kind::running;
    std::string message;  // wait_failed: the system's text
};

using ExitReceiver = rt::WatchReceiver<TerminalExitState>;

class TerminalSession {
public:
    TerminalSession(std::string owner, std::optional<std::string> exit_text, UniqueFd input, UniqueFd master,
                    std::shared_ptr<vantrel::process::Child> child, ExitReceiver exit_state)
        : owner_(std::move(owner)),
          exit_text_(std::move(exit_text)),
          input_(std::move(input)),
          master_(std::move(master)),
          child_(std::move(child)),
          exit_state_(std::move(exit_state)) {}

    [[nodiscard]] const std::string& owner() const { return owner_; }
    // What asks the default shell to end; none for a program of the package.
    [[nodiscard]] const std::optional<std::string>& exit_text() const { return exit_text_; }

    // Writes all of `bytes` to the child's input, after the writes before it (the input lock
    // is taken in arrival order), without a thread of the blocking pool: the input side is
    // non-blocking, and a full input queue is waited for on the runtime. The system's text on
    // failure.
    boost::asio::awaitable<ErrorOr<void>> write(std::string bytes);
    // Blocking: sizes the terminal; each of rows and cols is at least 1.
    ErrorOr<void> resize(vantrel::process::TerminalSize size);
    // The terminal's foreground job when it is not the child's own group (a shell's job); 0 else.
    [[nodiscard]] int foreground_job();
    // Sends `sig` to the child's process group (its session's leader's group) unless the child
    // was reaped already, and to `foreground_job` (see above; 0: none) while it exists.
    ErrorOr<void> signal(int sig, int foreground_job);

    // A receiver of its own for each waiting stop.
    [[nodiscard]] ExitReceiver exit_state() const { return exit_state_; }
    [[nodiscard]] rt::AsyncMutex& stop_lock() { return stop_lock_; }

private:
    const std::string owner_;
    const std::optional<std::string> exit_text_;
    rt::AsyncMutex input_lock_;
    UniqueFd input_;  // non-blocking
    std::mutex master_mutex_;
    UniqueFd master_;
    std::mutex child_mutex_;
    std::shared_ptr<vantrel::process::Child> child_;
    const ExitReceiver exit_state_;
    rt::AsyncMutex stop_lock_;
};

}  // namespace vantrel::sdk::terminal
