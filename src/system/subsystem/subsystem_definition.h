// The subsystems vantrel keeps running while the system is up: what each is started
// from, and where it stands.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system/supervision/process_description.h"

namespace vantrel::system {

using SubsystemId = std::string;

enum class SubsystemState : std::uint8_t { Stopped, Starting, Running, Stopping, Failed };

// "Stopped", "Starting", ...: the texts messages show for a state.
[[nodiscard]] std::string_view subsystem_state_name(SubsystemState state);

struct SubsystemDefinition {
    Readiness readiness;
    std::filesystem::path program;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    std::optional<std::filesystem::path> working_dir;
    std::optional<std::string> stop_message;
    std::chrono::nanoseconds stop_grace = default_stop_grace;
    bool new_process_group = false;
};

struct SubsystemEntry {
    // Present while a process belongs to the entry.
    std::optional<std::uint64_t> process_id;
    SubsystemDefinition definition;
    SubsystemId id;
    SubsystemState state = SubsystemState::Stopped;
};

// Every field of the definition reaches the process description; the queue capacities keep
// their defaults.
[[nodiscard]] ProcessSpec process_spec_of(const SubsystemDefinition& definition);

}  // namespace vantrel::system
