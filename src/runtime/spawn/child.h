// A started child process. Move-only; dropping a Child that was not reaped never
// leaves a zombie: the background reaper reaps it when it exits. Dropping does not
// kill the child.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/system/error_code.hpp>

#include "base/error.h"
#include "runtime/spawn/child_state.h"
#include "runtime/spawn/exit_status.h"
#include "base/fs/unique_fd.h"

namespace vantrel::process {

namespace asio = boost::asio;

class Child;
struct SpawnSpec;
ErrorOr<Child> spawn(const SpawnSpec& what);

namespace detail {
// spawn(), and spawn_detached() for a child the keeper does not know (keeper.h).
ErrorOr<Child> spawn_child(const SpawnSpec& what, bool kept);
using WaitHandler = asio::any_completion_handler<void(boost::system::error_code, ExitStatus)>;
void start_async_wait(asio::any_io_executor executor, std::shared_ptr<ChildState> state,
                      WaitHandler handler);
}  // namespace detail

class Child {
public:
    Child(Child&& other) noexcept = default;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // -1 for a moved-from Child.
    [[nodiscard]] int pid() const noexcept;
    // The pidfd (owned by this Child; it stays open until the Child goes away). -1 when moved from.
    [[nodiscard]] int pidfd() const noexcept;

    // The parent's ends of piped streams; empty when the stream was not piped or was
    // taken already. They come blocking and CLOEXEC; PipeReader and PipeWriter switch
    // them to non-blocking.
    [[nodiscard]] UniqueFd take_stdin() noexcept { return std::move(stdin_); }
    [[nodiscard]] UniqueFd take_stdout() noexcept { return std::move(stdout_); }
    [[nodiscard]] UniqueFd take_stderr() noexcept { return std::move(stderr_); }

    // Sends `sig` to the child through its pidfd. Once the child was reaped this does
    // nothing and succeeds: a reaped pid may belong to someone else by now.
    ErrorOr<void> kill(int sig);
    // Sends `sig` to the child's process group (SpawnSpec::new_process_group), only
    // while the leader is not reaped; an error for a child that does not lead a group.
    ErrorOr<void> kill_group(int sig);

    // Reaps the child if it has exited; empty while it runs. Once reaped, the same status again.
    ErrorOr<std::optional<ExitStatus>> try_wait();
    // Blocks until the child exits and reaps it.
    ErrorOr<ExitStatus> wait();

    // Waits on `executor` (watching the pidfd) until the child exits, then reaps it.
    // Completion signature: void(boost::system::error_code, ExitStatus), delivered
    // through the handler's associated executor. Cancelling completes with
    // operation_aborted and leaves the child unreaped, to be waited for again.
    template <class CompletionToken>
    auto async_wait(asio::any_io_executor executor, CompletionToken&& token) {
        return asio::async_initiate<CompletionToken, void(boost::system::error_code, ExitStatus)>(
            [](detail::WaitHandler handler, asio::any_io_executor ex, std::shared_ptr<detail::ChildState> state) {
                detail::start_async_wait(std::move(ex), std::move(state), std::move(handler));
            },
            token, std::move(executor), state_);
    }

private:
    friend ErrorOr<Child> detail::spawn_child(const SpawnSpec& what, bool kept);
    Child(std::shared_ptr<detail::ChildState> state, UniqueFd in, UniqueFd out, UniqueFd err) noexcept
        : state_(std::move(state)), stdin_(std::move(in)), stdout_(std::move(out)), stderr_(std::move(err)) {}

    // Hands a child that is still running to the background reaper.
    void release_to_reaper() noexcept;

    std::shared_ptr<detail::ChildState> state_;
    UniqueFd stdin_;
    UniqueFd stdout_;
    UniqueFd stderr_;
};

}  // namespace vantrel::process
