/*
 * Looks up a session on behalf of an application and stops sessions in groups. Both group stops
 * spawn one task per session before joining the first, so the wait is about that of the slowest
 * stop and not the sum. They differ in what becomes of a failure: one returns it, the other logs
 * it and goes on.
 */
#include "sdk/terminal/application_terminal_service.h"

#include <vector>

#include <boost/asio/this_coro.hpp>
#include <fmt/format.h>

#include "base/log/log.h"
#include "runtime/task.h"
#include "sdk/terminal/terminal_texts.h"

namespace vantrel::sdk::terminal {

namespace {

namespace asio = boost::asio;

constexpr log::Category kTerminalLog{"vantrel::terminal"};

}  // namespace

// An unknown id and another application's session give different errors. The shared pointer keeps
// the session alive for the caller even if it leaves the table meanwhile.
ErrorOr<std::shared_ptr<TerminalSession>> ApplicationTerminalService::check_terminal_owner(
    std::string_view application_id, std::uint64_t terminal_id) const {
    auto session = table_->find(terminal_id);
    if (!session) return make_error(fmt::format(fmt::runtime(texts::not_running), terminal_id));
    if (session->owner() != application_id) return make_error(fmt::format(fmt::runtime(texts::not_owner), terminal_id));
    return session;
}

asio::awaitable<ErrorOr<void>> ApplicationTerminalService::stop_application_terminals(std::string application_id) {
    // All at once, each on its own: a shell that ignores its exit text holds up only itself.
    const auto executor = co_await asio::this_coro::executor;
    std::vector<rt::TaskHandle<ErrorOr<void>>> stops;
    for (auto& session : table_->owned_by(application_id)) stops.push_back(rt::spawn(executor, stop(std::move(session))));
    ErrorOr<void> first;
    for (auto& task : stops) {
        auto result = co_await task.join();
        // Later tasks are still joined after a failure, but their results are dropped: if the
        // second and third stops fail, the second's error is returned.
        if (!first) continue;
        // The outer error means the task itself failed, the inner one that the stop did.
        if (!result) {
            first = make_error(fmt::format(fmt::runtime(texts::stop_task_failed), result.error().description));
        } else if (!*result) {
            first = std::move(*result);
        }
    }
    co_return first;
}

asio::awaitable<void> ApplicationTerminalService::stop_all_terminals() {
    // Must come before all(): a session inserted after that list was taken would be missed.
    table_->begin_shutdown();
    const auto executor = co_await asio::this_coro::executor;
    std::vector<rt::TaskHandle<ErrorOr<void>>> stops;
    for (auto& session : table_->all()) stops.push_back(rt::spawn(executor, stop(std::move(session))));
    for (auto& task : stops) {
        auto result = co_await task.join();
        if (!result) {
            log::warn(kTerminalLog, "terminal stop task failed", {{"error", result.error().description}});
        } else if (!*result) {
            log::warn(kTerminalLog, "terminal not stopped at exit", {{"error", result->error().message}});
        }
    }
}

}  // namespace vantrel::sdk::terminal
