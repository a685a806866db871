#include "sdk/process/application_process_service.h"

#include <optional>
#include <variant>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "runtime/channel.h"
#include "runtime/task.h"
#include "sdk/process/process_event_payload.h"
#include "sdk/process/process_texts.h"
#include "system/supervision/process_manager_error.h"

namespace vantrel::sdk::process {

namespace asio = boost::asio;

namespace {

Error manager_error(const system::ProcessManagerError& error) {
    return Error(system::format_process_manager_error(error));
}

bool ends_process(const system::ProcessEvent& event) {
    const auto* state = std::get_if<system::ProcessEvent::State>(&event.value);
    return state && state->state.is_terminal();
}

// Turns each event of the process into a payload for `emit`, in the order the events came,
// until the supervisor and all its tasks have let go of the channel and it is drained. The
// child's end is told last: its output readers may still be draining the pipes when it is
// reaped, and a page stops listening to a process once it has heard of its end.
asio::awaitable<void> forward_process_events(std::string application_id, std::uint64_t process_id,
                                             rt::Receiver<system::ProcessEvent> events, ProcessEventEmitter emit) {
    std::optional<json::Value> end;
    for (;;) {
        auto [ec, event] = co_await events.async_receive(asio::as_tuple(asio::use_awaitable));
        if (ec || !event) break;
        auto payload = process_event_payload(application_id, process_id, *event);
        if (ends_process(*event))
            end = std::move(payload);
        else
            emit(std::move(payload));
    }
    if (end) emit(std::move(*end));
}

}  // namespace

asio::awaitable<ErrorOr<std::uint64_t>> ApplicationProcessService::run(ProcessLaunch launch, ProcessEventEmitter emit) {
    auto guard = co_await lock_.async_lock(asio::use_awaitable);
    if (shutting_down_) co_return make_error(std::string(texts::shutting_down));

    auto [observer, events] = rt::unbounded_channel<system::ProcessEvent>();
    auto spec = system::ProcessSpec::for_program(std::move(launch.program));
    spec.readiness = system::Readiness{system::Readiness::Immediate{}};
    spec.args = std::move(launch.args);
    spec.env = std::move(launch.env);
    spec.stop_grace = stop_grace_;
    // The kill after the grace then also reaches what the program started.
    spec.new_process_group = true;
    auto started = co_await system::start_managed_process(&manager_, std::move(spec), std::move(observer));
    if (!started) co_return std::unexpected(manager_error(started.error()));

    const std::uint64_t id = *started;
    owners_.insert_or_assign(id, launch.application_id);
    guard.unlock();
    const auto executor = co_await asio::this_coro::executor;
    (void)rt::spawn(executor,
                    forward_process_events(std::move(launch.application_id), id, std::move(events), std::move(emit)));
    co_return id;
}

asio::awaitable<ErrorOr<void>> ApplicationProcessService::write(std::string application_id, std::uint64_t process_id,
                                                                std::string bytes) {
    auto guard = co_await lock_.async_lock(asio::use_awaitable);
    CO_TRY(ensure_owner(application_id, process_id));
    const auto found = manager_.processes.find(process_id);
    if (found == manager_.processes.end())
        co_return std::unexpected(manager_error(system::ProcessManagerError::process_not_found(process_id)));
    if (!found->second.stop_signal)
        co_return std::unexpected(manager_error(system::ProcessManagerError::supervisor_stopped(process_id)));
    rt::Sender<std::string> input = found->second.stdin;
    guard.unlock();

    // Waits for room without holding the lock.
    auto [ec] = co_await input.async_send(std::move(bytes), asio::as_tuple(asio::use_awaitable));
    if (ec) co_return make_error(texts::input_closed(process_id));
    co_return ErrorOr<void>{};
}

asio::awaitable<ErrorOr<void>> ApplicationProcessService::stop(std::string application_id, std::uint64_t process_id) {
    auto guard = co_await lock_.async_lock(asio::use_awaitable);
    CO_TRY(ensure_owner(application_id, process_id));
    auto stopped = co_await stop_and_forget(process_id);
    owners_.erase(process_id);
    co_return stopped;
}

asio::awaitable<ErrorOr<void>> ApplicationProcessService::stop_application(std::string application_id) {
    auto guard = co_await lock_.async_lock(asio::use_awaitable);
    std::vector<std::uint64_t> owned;
    for (const auto& [id, owner] : owners_)
        if (owner == application_id) owned.push_back(id);
    for (const std::uint64_t id : owned) {
        auto stopped = co_await stop_and_forget(id);
        if (!stopped) co_return stopped;
        owners_.erase(id);
    }
    co_return ErrorOr<void>{};
}

asio::awaitable<void> ApplicationProcessService::shut_down() {
    auto guard = co_await lock_.async_lock(asio::use_awaitable);
    shutting_down_ = true;
    co_await system::stop_all_managed_processes(&manager_);
    owners_.clear();
}

ErrorOr<void> ApplicationProcessService::ensure_owner(const std::string& application_id,
                                                      std::uint64_t process_id) const {
    const auto found = owners_.find(process_id);
    if (found == owners_.end() || found->second != application_id) return make_error(texts::not_owner(process_id));
    return {};
}

// The supervisor has ended once the stop succeeds: the manager's entry has nothing left to do.
asio::awaitable<ErrorOr<void>> ApplicationProcessService::stop_and_forget(std::uint64_t process_id) {
    auto stopped = co_await system::stop_managed_process_and_wait(&manager_, process_id);
    if (!stopped) co_return std::unexpected(manager_error(stopped.error()));
    manager_.processes.erase(process_id);
    co_return ErrorOr<void>{};
}

}  // namespace vantrel::sdk::process
