// The subsystems vantrel keeps running while the system is up: what each is started
// from, and where it stands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system/supervision/process_description.h"

namespace vantrel::system {

using SubsystemId = std::string;

enum class SubsystemState : std::uint8_t { Stopped, Starting, Running, Stopping, Failed };

// "Stopped", "Starting", ...: the texts messages show for a state.
[[nodiscard]] std::string_view subsystem_state_name(SubsystemState state);

// A subsystem is started from a process description of its own.
using SubsystemDefinition = ProcessSpec;

struct SubsystemEntry {
    // Present while a process belongs to the entry.
    std::optional<std::uint64_t> process_id;
    SubsystemDefinition definition;
    SubsystemId id;
    SubsystemState state = SubsystemState::Stopped;
};

}  // namespace vantrel::system
