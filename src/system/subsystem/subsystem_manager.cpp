/*
 * Keeps a state and an optional process id for each registered subsystem and moves them through
 * start and stop. The single-subsystem coroutines check the entry, mark it as in transition before
 * they first suspend, wait for the process manager and then record the outcome. The two system
 * sequences walk a copy of the ids, call those coroutines and emit an event around each step. An
 * output task runs beside each process; its handle waits in output_tasks under the process id from
 * a successful start until the stop joins it.
 */
#include "system/subsystem/subsystem_manager.h"

#include <boost/asio/this_coro.hpp>

#include "system/subsystem/subsystem_output.h"

namespace vantrel::system {

namespace asio = boost::asio;

namespace {

using E = LifecycleEvent;

void emit(const SubsystemManager& manager, LifecycleEvent event) {
    emit_lifecycle_event(manager.app.get(), std::move(event));
}

// A Failed entry that still has a process id comes from a failed stop, and it must be stopped
// before it can start again.
bool startable(const SubsystemEntry& entry) {
    return (entry.state == SubsystemState::Stopped || entry.state == SubsystemState::Failed) &&
           !entry.process_id.has_value();
}

// Failed is accepted with a process id, so a stop that failed can be tried again.
bool stoppable(const SubsystemEntry& entry) {
    return (entry.state == SubsystemState::Running || entry.state == SubsystemState::Failed) &&
           entry.process_id.has_value();
}

// An output task's own failure is no concern of the sequences that wait for it.
asio::awaitable<void> wait_for_output_task(const rt::TaskHandle<void>& task) {
    if (task.valid()) (void)co_await task.join();
}

// The sequences suspend inside their loops, so they walk this copy and look each id up again
// instead of holding map iterators across an await.
std::vector<SubsystemId> ids_of(const SubsystemManager& manager) {
    std::vector<SubsystemId> ids;
    ids.reserve(manager.subsystems.size());
    for (const auto& [id, entry] : manager.subsystems) ids.push_back(id);
    return ids;
}

}  // namespace

SubsystemResult<void> register_subsystem(SubsystemManager& manager, SubsystemId id, SubsystemDefinition definition) {
    if (manager.subsystems.contains(id)) return std::unexpected(SubsystemError{SubsystemError::DuplicateId{id}});
    // The id is copied here because the next statement moves it into the map key; key and entry.id
    // must stay equal.
    SubsystemEntry entry{.process_id = std::nullopt, .definition = std::move(definition), .id = id,
                         .state = SubsystemState::Stopped};
    manager.subsystems.emplace(std::move(id), std::move(entry));
    return {};
}

SubsystemResult<void> send_subsystem_line(SubsystemManager& manager, const SubsystemId& id, std::string line) {
    const auto found = manager.subsystems.find(id);
    if (found == manager.subsystems.end()) return std::unexpected(SubsystemError{SubsystemError::NotFound{id}});
    const SubsystemEntry& entry = found->second;
    // The process id alone does not suffice: an entry in Stopping still has one, but must take no
    // more lines.
    if (entry.state != SubsystemState::Running || !entry.process_id)
        return std::unexpected(SubsystemError{SubsystemError::InvalidState{entry.id, entry.state}});
    const auto process = manager.process_manager.processes.find(*entry.process_id);
    if (process == manager.process_manager.processes.end())
        return std::unexpected(SubsystemError{SubsystemError::Process{ProcessManagerError::process_not_found(*entry.process_id)}});
    // A full queue is an error at once instead of a wait, so this function needs no coroutine and
    // the caller decides whether to retry.
    switch (process->second.stdin.try_send(std::move(line))) {
        case rt::TrySendResult::sent: return {};
        case rt::TrySendResult::full:
            return std::unexpected(SubsystemError{SubsystemError::Process{ProcessManagerError::io(Error("process stdin queue is full"))}});
        case rt::TrySendResult::closed: break;
    }
    return std::unexpected(SubsystemError{SubsystemError::Process{ProcessManagerError::io(Error("process stdin is closed"))}});
}

// The id is taken by value so that the coroutine frame owns it across suspensions; the manager is
// only pointed to and must outlive the call.
asio::awaitable<SubsystemResult<std::uint64_t>> start_subsystem(SubsystemManager* manager, SubsystemId id) {
    const auto found = manager->subsystems.find(id);
    if (found == manager->subsystems.end()) co_return std::unexpected(SubsystemError{SubsystemError::NotFound{id}});
    // This reference is used after the awaits. A std::map leaves its elements in place when others
    // are inserted, but erasing this entry meanwhile would leave the reference dangling.
    SubsystemEntry& entry = found->second;
    if (!startable(entry))
        co_return std::unexpected(SubsystemError{SubsystemError::InvalidState{entry.id, entry.state}});
    // Set before the first suspension, so a second start of the same id meets Starting and gets
    // InvalidState.
    entry.state = SubsystemState::Starting;
    entry.process_id.reset();

    // A copy, because the entry needs its definition again for a later restart.
    ProcessSpec what = entry.definition;
    auto [events_tx, events_rx] = rt::unbounded_channel<ProcessEvent>();
    const asio::any_io_executor executor = co_await asio::this_coro::executor;
    auto output = forward_subsystem_output(manager->app, entry.id, std::move(events_rx));
    // Spawned before the process, so lines printed while it is still getting ready are forwarded
    // as they come.
    rt::TaskHandle<void> output_task = rt::spawn(executor, std::move(output));

    // The only sender is moved away. If one stayed in this frame, the channel could not close and
    // the wait for the output task after a failed start would not end.
    std::optional<rt::Sender<ProcessEvent>> observer(std::move(events_tx));
    auto started = co_await start_managed_process(&manager->process_manager, std::move(what), std::move(observer));
    if (!started) {
        // Every line the process printed is told before its failure is.
        co_await wait_for_output_task(output_task);
        // Failed without a process id is a state that startable accepts, so the start can be
        // repeated.
        entry.state = SubsystemState::Failed;
        entry.process_id.reset();
        co_return std::unexpected(SubsystemError{SubsystemError::Process{std::move(started.error())}});
    }
    const std::uint64_t process_id = *started;
    manager->output_tasks.insert_or_assign(process_id, std::move(output_task));
    entry.state = SubsystemState::Running;
    entry.process_id = process_id;
    co_return process_id;
}

asio::awaitable<SubsystemResult<void>> stop_subsystem(SubsystemManager* manager, SubsystemId id) {
    const auto found = manager->subsystems.find(id);
    if (found == manager->subsystems.end()) co_return std::unexpected(SubsystemError{SubsystemError::NotFound{id}});
    SubsystemEntry& entry = found->second;
    if (!stoppable(entry))
        co_return std::unexpected(SubsystemError{SubsystemError::InvalidState{entry.id, entry.state}});
    entry.state = SubsystemState::Stopping;
    const std::uint64_t process_id = *entry.process_id;

    auto stopped = co_await stop_managed_process_and_wait(&manager->process_manager, process_id);
    // Extracting takes the handle out of the map before the wait, and yields an empty node if
    // there is none. The output is waited for even when the stop failed.
    if (auto task = manager->output_tasks.extract(process_id)) co_await wait_for_output_task(task.mapped());

    if (!stopped) {
        // The process id is kept: stoppable still accepts the entry, while startable refuses it.
        entry.state = SubsystemState::Failed;
        co_return std::unexpected(SubsystemError{SubsystemError::Process{std::move(stopped.error())}});
    }
    entry.state = SubsystemState::Stopped;
    entry.process_id.reset();
    co_return SubsystemResult<void>{};
}

// With a, b and c registered and b's process failing to start, the events are Starting (3), a
// starting, a running, b starting, b failed, Stopping, a stopping, a stopped, Stopped and Failed.
// b has no process id by then and c never had one, so the stop passes over both.
asio::awaitable<SubsystemResult<std::vector<std::uint64_t>>> start_system_sequence(SubsystemManager* manager) {
    emit(*manager, {E::Starting{manager->subsystems.size()}});
    std::vector<std::uint64_t> started;
    for (const SubsystemId& id : ids_of(*manager)) {
        const auto found = manager->subsystems.find(id);
        // A subsystem that is already running is not announced, yet its InvalidState still fails
        // the sequence, and the stop that follows takes it down too.
        const bool announced = found != manager->subsystems.end() && startable(found->second);
        if (announced) emit(*manager, {E::SubsystemStarting{id}});

        auto result = co_await start_subsystem(manager, id);
        if (!result) {
            // This text serves both failure events. The result of the stop in between is
            // discarded, so the caller gets the failure of the start.
            const std::string message = format_subsystem_error(result.error());
            if (announced) emit(*manager, {E::SubsystemFailed{id, message}});
            (void)co_await stop_system(manager);
            emit(*manager, {E::Failed{message}});
            co_return std::unexpected(std::move(result.error()));
        }
        emit(*manager, {E::SubsystemRunning{id, *result}});
        started.push_back(*result);
    }
    emit(*manager, {E::Running{}});
    co_return started;
}

asio::awaitable<SubsystemResult<void>> stop_system(SubsystemManager* manager) {
    emit(*manager, {E::Stopping{}});
    std::optional<SubsystemError> first_failure;
    auto ids = ids_of(*manager);
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        const auto found = manager->subsystems.find(*id);
        // Passes over entries without a process, so they cause neither events nor an InvalidState
        // error.
        if (found == manager->subsystems.end() || !found->second.process_id) continue;
        emit(*manager, {E::SubsystemStopping{*id}});
        auto result = co_await stop_subsystem(manager, *id);
        if (result) {
            emit(*manager, {E::SubsystemStopped{*id}});
            continue;
        }
        emit(*manager, {E::SubsystemFailed{*id, format_subsystem_error(result.error())}});
        // Moved only after the event above has used it. Later failures are told as events but not
        // returned, and the loop goes on to the remaining subsystems.
        if (!first_failure) first_failure = std::move(result.error());
    }
    // Comes after the loop, so registered subsystems are first stopped one by one in order, with
    // their events; it runs even if some of those stops failed.
    co_await stop_all_managed_processes(&manager->process_manager);

    if (first_failure) emit(*manager, {E::Failed{format_subsystem_error(*first_failure)}});
    // Sent after a failure as well, so Stopped ends the events of each stop.
    emit(*manager, {E::Stopped{}});
    if (first_failure) co_return std::unexpected(std::move(*first_failure));
    co_return SubsystemResult<void>{};
}

}  // namespace vantrel::system
