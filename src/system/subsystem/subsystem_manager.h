// The registered subsystems by id, started in ascending and stopped in descending id
// order, each through the manager's own process manager.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "runtime/task.h"
#include "system/lifecycle_events.h"
#include "system/supervision/process_manager.h"
#include "system/subsystem/subsystem_definition.h"
#include "system/subsystem/subsystem_error.h"

namespace vantrel::system {

struct SubsystemManager {
    // Where lifecycle events go; without it they are dropped.
    std::shared_ptr<LifecycleEventEmitter> app;
    ProcessManager process_manager;
    // The output task of each process the manager started, by process id.
    std::unordered_map<std::uint64_t, rt::TaskHandle<void>> output_tasks;
    // Ordered by byte-wise comparison of the ids.
    std::map<SubsystemId, SubsystemEntry> subsystems;

    explicit SubsystemManager(std::shared_ptr<LifecycleEventEmitter> emitter = nullptr) : app(std::move(emitter)) {}
    SubsystemManager(const SubsystemManager&) = delete;
    SubsystemManager& operator=(const SubsystemManager&) = delete;
};

// Fails with DuplicateId, keeping the first definition.
SubsystemResult<void> register_subsystem(SubsystemManager& manager, SubsystemId id, SubsystemDefinition definition);

// Starts one subsystem and waits until its process is ready; yields the process id.
boost::asio::awaitable<SubsystemResult<std::uint64_t>> start_subsystem(SubsystemManager* manager, SubsystemId id);

// Stops one subsystem's process and waits for it and its output task.
boost::asio::awaitable<SubsystemResult<void>> stop_subsystem(SubsystemManager* manager, SubsystemId id);

// Queues `line` (ending with its line feed) for the running subsystem's standard input, where the
// stdin writer writes it whole, before the stop message when one follows. Fails with NotFound,
// with InvalidState when the subsystem is not running, and with an Io error when the process's
// stdin is closed or its queue is full. Does not wait.
SubsystemResult<void> send_subsystem_line(SubsystemManager& manager, const SubsystemId& id, std::string line);

// Starts every registered subsystem in id order and reports each step; on a failure it
// stops what it started and yields the failure. The caller holds the system lock.
boost::asio::awaitable<SubsystemResult<std::vector<std::uint64_t>>> start_system_sequence(SubsystemManager* manager);

// Stops every running subsystem in reverse id order, then whatever processes remain;
// reports each step and yields the first failure. The caller holds the system lock.
boost::asio::awaitable<SubsystemResult<void>> stop_system(SubsystemManager* manager);

}  // namespace vantrel::system
