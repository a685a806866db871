#include "subsystems/tov/server/logic/running_commands.h"

#include <sys/eventfd.h>

#include <csignal>

#include <boost/asio/deferred.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <fmt/format.h>

#include "runtime/select.h"
#include "subsystems/tov/server/log_categories.h"

namespace vantrel::tov {

namespace asio = boost::asio;

// Without an eventfd (no descriptors left) the captures are not woken; the kills still end
// the commands and, with them, their pipes.
RunningCommands::RunningCommands() : stop_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

RunningCommands::Registration::~Registration() {
    if (owner_ != nullptr) owner_->remove(id_);
}

void RunningCommands::Registration::attach(std::shared_ptr<process::Child> command) {
    if (owner_ != nullptr) owner_->attach(id_, std::move(command));
}

RunningCommands::Registration RunningCommands::reserve() {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = next_id_++;
    running_.emplace(id, nullptr);
    return Registration(this, id);
}

void RunningCommands::attach(std::uint64_t id, std::shared_ptr<process::Child> command) {
    std::lock_guard lock(mutex_);
    if (stopping_) (void)command->kill_group(SIGKILL);
    running_[id] = std::move(command);
}

void RunningCommands::remove(std::uint64_t id) {
    {
        std::lock_guard lock(mutex_);
        running_.erase(id);
    }
    changed_.notify_all();
}

std::size_t RunningCommands::signal_all(int sig) {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& [id, command] : running_)
        if (command) (void)command->kill_group(sig);
    return running_.size();
}

asio::awaitable<bool> RunningCommands::wait_until_empty(std::chrono::milliseconds limit) {
    asio::steady_timer timer(co_await asio::this_coro::executor, limit);
    for (;;) {
        auto armed = changed_.arm();
        {
            std::lock_guard lock(mutex_);
            if (running_.empty()) co_return true;
        }
        auto r = co_await rt::select(armed.async_wait(asio::deferred), timer.async_wait(asio::deferred));
        if (!r.get<0>()) co_return false;
    }
}

asio::awaitable<void> RunningCommands::stop_all(std::chrono::milliseconds term_grace,
                                                std::chrono::milliseconds kill_wait) {
    const std::size_t count = signal_all(SIGTERM);
    if (count == 0) co_return;
    log::info(kServerLog, fmt::format("TOV_COMMANDS: sent SIGTERM to {} running commands", count));
    if (co_await wait_until_empty(term_grace)) co_return;

    const std::size_t left = signal_all(SIGKILL);
    log::warn(kServerLog, fmt::format("TOV_COMMANDS: sent SIGKILL to {} commands still running", left));
    if (stop_fd_) (void)::eventfd_write(stop_fd_.get(), 1);
    if (!co_await wait_until_empty(kill_wait))
        log::warn(kServerLog, "TOV_COMMANDS: commands still running after SIGKILL");
}

}  // namespace vantrel::tov
