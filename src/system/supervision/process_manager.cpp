/*
 * Starts managed children, waits until they are ready, and stops them through a table keyed by id.
 * A start builds the channels, hands the supervisor its ends, waits for the startup reply and
 * enters the manager's ends in the table before the readiness wait begins. A stop has two halves:
 * one sends the stop signal and takes the supervisor's handle from the table, the other waits on
 * that handle and reads the shared state cell. A child that does not become ready goes through the
 * same stop.
 */
#include "system/supervision/process_manager.h"

#include <limits>
#include <vector>

#include <boost/asio/this_coro.hpp>

#include "system/supervision/process_supervisor.h"
#include "system/supervision/readiness_wait.h"

namespace vantrel::system {

namespace asio = boost::asio;

namespace {

// Returns the current id and advances the counter: 7 gives 7 and leaves 8, while the largest
// 64-bit value is still handed out and leaves 1, so 0 is never used.
std::uint64_t take_id(ProcessManager& manager) {
    const std::uint64_t id = manager.next_id;
    manager.next_id = id == std::numeric_limits<std::uint64_t>::max() ? 1 : id + 1;
    return id;
}

ProcessManagerError readiness_error(ReadinessOutcome outcome, std::uint64_t id) {
    switch (outcome) {
        case ReadinessOutcome::timed_out: return ProcessManagerError::not_ready_in_time(id);
        case ReadinessOutcome::channel_closed: return ProcessManagerError::event_channel_closed(id);
        default: return ProcessManagerError::exited_before_ready(id);
    }
}

}  // namespace

asio::awaitable<ProcessManagerResult<std::uint64_t>> start_managed_process(
    ProcessManager* manager, ProcessSpec what, std::optional<rt::Sender<ProcessEvent>> observer) {
    if (what.stdin_capacity == 0 || what.event_capacity == 0)
        co_return std::unexpected(ProcessManagerError::zero_capacity());
    // Copied out now because `what` is moved into the handoff below, while the rule is still
    // needed after startup.
    const Readiness readiness = what.readiness;
    const std::uint64_t id = take_id(*manager);

    auto [stdin_tx, stdin_rx] = rt::bounded_channel<std::string>(what.stdin_capacity);
    auto [stop_tx, stop_rx] = rt::oneshot<void>();
    auto [events_tx, events_rx] = rt::bounded_channel<ProcessEvent>(what.event_capacity);
    auto [reply_tx, reply_rx] = rt::oneshot<ErrorOr<void>>();
    auto state = std::make_shared<ProcessStateCell>();

    SupervisorHandoff handoff{
        .description = std::move(what),
        .stdin_queue = std::move(stdin_rx),
        .stop_signal = std::move(stop_rx),
        .events = std::move(events_tx),
        .state = state,
        .startup_reply = std::move(reply_tx),
        .id = id,
        .observer = std::move(observer),
    };
    const asio::any_io_executor executor = co_await asio::this_coro::executor;
    auto supervisor = rt::spawn(executor, run_process_supervisor(std::move(handoff)));

    auto reply = co_await reply_rx.receive();
    // Two failures end here: the reply channel closed without a value, or the supervisor sent its
    // startup error. Nothing is in the table yet, so there is no entry to remove once the
    // supervisor is joined.
    if (!reply || !*reply) {
        co_await supervisor.join();
        Error error = reply ? reply->error() : Error("process supervisor stopped during startup");
        co_return std::unexpected(ProcessManagerError::io(std::move(error)));
    }

    ManagedProcess entry{
        .stop_signal = std::move(stop_tx),
        .startup_events = {},
        .stdin = std::move(stdin_tx),
        .events = std::nullopt,
        .shared_state = std::move(state),
        .supervisor = std::move(supervisor),
    };
    const bool immediate = std::holds_alternative<Readiness::Immediate>(readiness.rule);
    if (!immediate) entry.events.emplace(std::move(events_rx));
    // Entered before the readiness wait, because a failed wait stops the child by id through the
    // table.
    manager->processes.insert_or_assign(id, std::move(entry));
    if (immediate) co_return id;

    auto found = manager->processes.find(id);
    if (found == manager->processes.end()) co_return std::unexpected(ProcessManagerError::process_not_found(id));
    ManagedProcess& process = found->second;
    Readiness rule = readiness;
    const ReadinessOutcome outcome = co_await wait_for_readiness(&*process.events, std::move(rule), &process.startup_events);
    // The wait is over: nothing reads the channel or the kept events any more.
    process.events.reset();
    process.startup_events = {};
    if (outcome == ReadinessOutcome::ready) co_return id;

    (void)co_await stop_managed_process_and_wait(manager, id);
    // Stopping leaves the entry in place, so it is removed here; the caller gets the readiness
    // error whatever the stop returned.
    manager->processes.erase(id);
    co_return std::unexpected(readiness_error(outcome, id));
}

asio::awaitable<ProcessManagerResult<PendingStop>> begin_managed_process_stop(ProcessManager* manager,
                                                                               std::uint64_t id) {
    auto found = manager->processes.find(id);
    if (found == manager->processes.end()) co_return std::unexpected(ProcessManagerError::process_not_found(id));
    // Hold the cell, not the entry: the table is ours, but keep the state alive anyway.
    PendingStop stop{.id = id, .state = found->second.shared_state, .already_ended = false, .supervisor = {}};

    const ProcessState before = co_await stop.state->get();
    stop.already_ended = before.is_terminal();
    // The entry is looked up again because the table may have changed while the state was awaited.
    auto again = manager->processes.find(id);
    if (again == manager->processes.end()) co_return stop;
    // Sent at most once: the reset marks the entry, and a later stop finds no signal.
    if (!stop.already_ended && again->second.stop_signal) {
        again->second.stop_signal->send();
        again->second.stop_signal.reset();
    }
    // The exchange leaves an empty optional behind; a plain move would leave one that still holds
    // a moved-from handle, and a second stop would try to join it.
    stop.supervisor = std::exchange(again->second.supervisor, std::nullopt);
    co_return stop;
}

asio::awaitable<ProcessManagerResult<void>> finish_managed_process_stop(PendingStop stop) {
    if (stop.supervisor) {
        auto ended = co_await stop.supervisor->join();
        if (!ended)
            co_return std::unexpected(ProcessManagerError::supervisor_failed(ended.error().description, stop.id));
    }
    const ProcessState after = co_await stop.state->get();
    // `Failed` passes too: only a state that is still not terminal after the supervisor's end is
    // an error.
    if (!stop.already_ended && !after.is_terminal()) {
        co_return std::unexpected(
            ProcessManagerError::supervisor_failed("supervisor ended without a terminal process state", stop.id));
    }
    co_return ProcessManagerResult<void>{};
}

asio::awaitable<ProcessManagerResult<void>> stop_managed_process_and_wait(ProcessManager* manager, std::uint64_t id) {
    auto stop_or = co_await begin_managed_process_stop(manager, id);
    auto stop = CO_TRY(std::move(stop_or));
    co_return co_await finish_managed_process_stop(std::move(stop));
}

asio::awaitable<void> stop_all_managed_processes(ProcessManager* manager) {
    std::vector<std::uint64_t> ids;
    ids.reserve(manager->processes.size());
    for (auto& [id, entry] : manager->processes) {
        ids.push_back(id);
        // Every supervisor starts its stop now, so they all stop in parallel.
        if (entry.stop_signal) {
            entry.stop_signal->send();
            entry.stop_signal.reset();
        }
    }
    // The signals have been taken by now, so these calls only collect the handles and wait. Three
    // children that each use up a grace period of 5 s need about 5 s, not 15. A failed stop does
    // not keep the rest from being waited for.
    for (const std::uint64_t id : ids) (void)co_await stop_managed_process_and_wait(manager, id);
    manager->processes.clear();
}

}  // namespace vantrel::system
