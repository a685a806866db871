#include "sdk/process/application_process_service.h"

#include <memory>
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

bool is_output(const system::ProcessEvent& event) {
    return std::holds_alternative<system::ProcessEvent::Stdout>(event.value) ||
           std::holds_alternative<system::ProcessEvent::Stderr>(event.value);
}

// Turns each event of the process into a payload for `emit`, in the order the events came,
// until the supervisor and all its tasks have let go of the channel and it is drained. The
// child's end is told last: its output readers may still be draining the pipes when it is
// reaped, and a page stops listening to a process once it has heard of its end. Once the main
// window has taken an output event, its token goes back to the readers (ProcessSpec).
asio::awaitable<void> forward_process_events(std::string application_id, std::uint64_t process_id,
                                             rt::Receiver<system::ProcessEvent> events,
                                             rt::Receiver<system::OutputToken> credit, ProcessEventEmitter emit) {
    const ProcessEventPayloads payloads(application_id, process_id);
    // Shared with the events on their way, which may be taken after the task has ended.
    const auto tokens = std::make_shared<rt::Receiver<system::OutputToken>>(std::move(credit));
    std::optional<std::string> end;
    for (;;) {
        auto [ec, event] = co_await events.async_receive(asio::as_tuple(asio::use_awaitable));
        if (ec || !event) break;
        auto payload = payloads(*event);
        if (ends_process(*event)) {
            end = std::move(payload);
        } else if (is_output(*event)) {
            emit(std::move(payload), [tokens] { (void)tokens->try_receive(); });
        } else {
            emit(std::move(payload), {});
        }
    }
    if (end) emit(std::move(*end), {});
}

// Waits for each stop on its own task, all at once; the results in the order of `stops`.
asio::awaitable<std::vector<ErrorOr<void>>> finish_all(std::vector<system::PendingStop> stops) {
    const auto executor = co_await asio::this_coro::executor;
    std::vector<rt::TaskHandle<system::ProcessManagerResult<void>>> waits;
    waits.reserve(stops.size());
    for (auto& stop : stops) waits.push_back(rt::spawn(executor, system::finish_managed_process_stop(std::move(stop))));
    std::vector<ErrorOr<void>> results;
    results.reserve(waits.size());
    for (auto& wait : waits) {
        auto joined = co_await wait.join();
        if (!joined) {
            results.push_back(make_error(joined.error().description));
        } else if (!*joined) {
            results.push_back(std::unexpected(manager_error(joined->error())));
        } else {
            results.push_back(ErrorOr<void>{});
        }
    }
    co_return results;
}

}  // namespace

asio::awaitable<ErrorOr<std::uint64_t>> ApplicationProcessService::run(ProcessLaunch launch, ProcessEventEmitter emit) {
    auto guard = co_await lock_.async_lock(asio::use_awaitable);
    if (shutting_down_) co_return make_error(std::string(texts::shutting_down));

    auto [observer, events] = rt::unbounded_channel<system::ProcessEvent>();
    auto [credit_tx, credit_rx] = rt::bounded_channel<system::OutputToken>(output_chunks_in_flight);
    auto spec = system::ProcessSpec::for_program(std::move(launch.program));
    spec.readiness = system::Readiness{system::Readiness::Immediate{}};
    spec.args = std::move(launch.args);
    spec.env = std::move(launch.env);
    spec.stop_grace = stop_grace_;
    // The kill after the grace then also reaches what the program started.
    spec.new_process_group = true;
    spec.output_credit = std::move(credit_tx);
    auto started = co_await system::start_managed_process(&manager_, std::move(spec), std::move(observer));
    if (!started) co_return std::unexpected(manager_error(started.error()));

    const std::uint64_t id = *started;
    owners_.insert_or_assign(id, launch.application_id);
    guard.unlock();
    const auto executor = co_await asio::this_coro::executor;
    (void)rt::spawn(executor, forward_process_events(std::move(launch.application_id), id, std::move(events),
                                                     std::move(credit_rx), std::move(emit)));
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
    auto stop = co_await system::begin_managed_process_stop(&manager_, process_id);
    // The record goes whatever the outcome; from now on the process is nobody's to stop again.
    owners_.erase(process_id);
    guard.unlock();
    if (!stop) co_return std::unexpected(manager_error(stop.error()));

    // The wait (up to the grace and the kill) holds no lock: other calls go on meanwhile.
    auto stopped = co_await system::finish_managed_process_stop(std::move(*stop));
    co_await forget(process_id);
    if (!stopped) co_return std::unexpected(manager_error(stopped.error()));
    co_return ErrorOr<void>{};
}

asio::awaitable<ErrorOr<void>> ApplicationProcessService::stop_application(std::string application_id) {
    auto guard = co_await lock_.async_lock(asio::use_awaitable);
    std::vector<std::uint64_t> owned;
    for (const auto& [id, owner] : owners_)
        if (owner == application_id) owned.push_back(id);
    std::vector<system::PendingStop> stops;
    std::optional<ErrorOr<void>> refused;  // a stop that could not even be asked for
    std::vector<std::uint64_t> asked;
    for (const std::uint64_t id : owned) {
        auto stop = co_await system::begin_managed_process_stop(&manager_, id);
        if (!stop) {
            refused = std::unexpected(manager_error(stop.error()));
            break;
        }
        stops.push_back(std::move(*stop));
        asked.push_back(id);
    }
    // Taken out while they stop, so that no other stop asks for them again.
    for (const std::uint64_t id : asked) owners_.erase(id);
    guard.unlock();

    auto results = co_await finish_all(std::move(stops));
    guard = co_await lock_.async_lock(asio::use_awaitable);
    ErrorOr<void> first = refused.value_or(ErrorOr<void>{});
    for (std::size_t i = 0; i < asked.size(); ++i) {
        if (results[i]) {
            manager_.processes.erase(asked[i]);
        } else {
            // A failed stop keeps its record, as before the stop.
            owners_.insert_or_assign(asked[i], application_id);
            if (first) first = std::move(results[i]);
        }
    }
    co_return first;
}

asio::awaitable<void> ApplicationProcessService::shut_down() {
    auto guard = co_await lock_.async_lock(asio::use_awaitable);
    shutting_down_ = true;
    std::vector<system::PendingStop> stops;
    std::vector<std::uint64_t> ids;
    for (const auto& [id, entry] : manager_.processes) ids.push_back(id);
    for (const std::uint64_t id : ids) {
        auto stop = co_await system::begin_managed_process_stop(&manager_, id);
        if (stop) stops.push_back(std::move(*stop));
    }
    owners_.clear();
    guard.unlock();
    (void)co_await finish_all(std::move(stops));
    guard = co_await lock_.async_lock(asio::use_awaitable);
    manager_.processes.clear();
}

ErrorOr<void> ApplicationProcessService::ensure_owner(const std::string& application_id,
                                                      std::uint64_t process_id) const {
    const auto found = owners_.find(process_id);
    if (found == owners_.end() || found->second != application_id) return make_error(texts::not_owner(process_id));
    return {};
}

// The supervisor has ended once the stop is over: the manager's entry has nothing left to do.
asio::awaitable<void> ApplicationProcessService::forget(std::uint64_t process_id) {
    auto guard = co_await lock_.async_lock(asio::use_awaitable);
    manager_.processes.erase(process_id);
}

}  // namespace vantrel::sdk::process
