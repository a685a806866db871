// The task that owns one managed child from its spawn to its reaping: it spawns the
// child with three pipes, runs the stdin writer and the two output readers, publishes
// the child's states and output, and on request stops it (stop message and closed
// stdin, the grace period, then SIGKILL).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "runtime/channel.h"
#include "runtime/oneshot.h"
#include "system/supervision/process_event.h"
#include "system/supervision/process_description.h"
#include "system/supervision/process_state_cell.h"

namespace vantrel::system {

// Everything a supervisor is handed by the process manager.
struct SupervisorHandoff {
    ProcessSpec description;
    rt::Receiver<std::string> stdin_queue;
    // Fires, or its sender goes away, when the child is to be stopped.
    rt::OneshotReceiver<void> stop_signal;
    rt::Sender<ProcessEvent> events;
    std::shared_ptr<ProcessStateCell> state;
    // Success once the child runs and Running is published; the OS error of a failed spawn.
    rt::OneshotSender<ErrorOr<void>> startup_reply;
    std::uint64_t id = 0;
    std::optional<rt::Sender<ProcessEvent>> observer;
};

// How long each of the child's tasks may take to end by itself once the child is gone.
inline constexpr std::chrono::milliseconds task_wind_down = std::chrono::milliseconds(100);
// How long an output reader that waits for the consumer of the events may go without a step.
inline constexpr std::chrono::milliseconds consumer_wind_down = std::chrono::milliseconds(5000);

boost::asio::awaitable<void> run_process_supervisor(SupervisorHandoff handoff);

}  // namespace vantrel::system
