// A table of managed children: start one from a ProcessSpec and wait until it is ready,
// stop one and wait for its supervisor, stop them all. A manager is used by one task
// at a time; its owner keeps it behind an async mutex for each whole operation.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include <boost/asio/awaitable.hpp>

#include "runtime/channel.h"
#include "runtime/oneshot.h"
#include "runtime/task.h"
#include "system/supervision/process_event.h"
#include "system/supervision/process_manager_error.h"
#include "system/supervision/process_description.h"
#include "system/supervision/process_state_cell.h"

namespace vantrel::system {

// One entry of the table. Dropping it drops the stop signal, which stops a child that
// still runs; the supervisor task is detached and runs to its own end.
struct ManagedProcess {
    // Present until a stop takes it; its absence means "stopping or stopped".
    std::optional<rt::OneshotSender<void>> stop_signal;
    // The events the readiness wait took. Released, like `events`, as soon as the
    // wait is over, so a ready child's early output is not held until it ends.
    std::deque<ProcessEvent> startup_events;
    // Chunks for the child's stdin; clone it to queue data.
    rt::Sender<std::string> stdin;
    // The bounded event channel; read only by the readiness wait, absent afterwards
    // (and from the start for an Immediate child), so later events go to the observer only.
    std::optional<rt::Receiver<ProcessEvent>> events;
    std::shared_ptr<ProcessStateCell> shared_state;
    // Taken by the first wait for the supervisor.
    std::optional<rt::TaskHandle<void>> supervisor;
};

class ProcessManager {
public:
    ProcessManager() = default;
    ProcessManager(const ProcessManager&) = delete;
    ProcessManager& operator=(const ProcessManager&) = delete;

    std::unordered_map<std::uint64_t, ManagedProcess> processes;
    // The next id to hand out; never 0, and after the largest value it goes on at 1.
    std::uint64_t next_id = 1;
};

// Starts the child of `what` under a new supervisor and waits until its readiness rule
// is met; returns its id. `observer` receives a copy of every event of the child; on a
// failure it is dropped, so its receiver sees the channel close. A child that does not
// become ready is stopped, waited for and removed before the error is returned.
boost::asio::awaitable<ProcessManagerResult<std::uint64_t>> start_managed_process(
    ProcessManager* manager, ProcessSpec what, std::optional<rt::Sender<ProcessEvent>> observer);

// A stop that has been asked for, with what its wait needs; the wait needs no manager, so its
// owner can wait without holding the manager (and with it every other operation).
struct PendingStop {
    std::uint64_t id = 0;
    std::shared_ptr<ProcessStateCell> state;
    bool already_ended = false;
    // Absent when another wait has taken it already.
    std::optional<rt::TaskHandle<void>> supervisor;
};

// The first half of stop_managed_process_and_wait, on the manager: asks the child to stop
// (unless it already ended) and takes the supervisor's handle out of the entry.
boost::asio::awaitable<ProcessManagerResult<PendingStop>> begin_managed_process_stop(ProcessManager* manager,
                                                                                      std::uint64_t id);
// The second half, without the manager: waits for the supervisor and checks the end.
boost::asio::awaitable<ProcessManagerResult<void>> finish_managed_process_stop(PendingStop stop);

// Asks the child to stop (unless it already ended) and waits for its supervisor. The
// entry stays in the table.
boost::asio::awaitable<ProcessManagerResult<void>> stop_managed_process_and_wait(ProcessManager* manager,
                                                                                  std::uint64_t id);

// Stops every child at once, waits for all of them and empties the table.
boost::asio::awaitable<void> stop_all_managed_processes(ProcessManager* manager);

}  // namespace vantrel::system
