// The states a supervised child goes through and the events its supervisor publishes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace vantrel::system {

struct ProcessState {
    // Set by the process manager before the supervisor runs; never published.
    struct Starting {
        friend bool operator==(const Starting&, const Starting&) = default;
    };
    struct Running {
        friend bool operator==(const Running&, const Running&) = default;
    };
    // Stop message sent, grace period running.
    struct Stopping {
        friend bool operator==(const Stopping&, const Stopping&) = default;
    };
    // Reaped; `code` is the exit status, absent when a signal ended the child.
    struct Exited {
        std::optional<std::int32_t> code;
        friend bool operator==(const Exited&, const Exited&) = default;
    };
    // Spawning or waiting for the child failed.
    struct Failed {
        std::string message;
        friend bool operator==(const Failed&, const Failed&) = default;
    };

    std::variant<Starting, Running, Stopping, Exited, Failed> value;

    // Exited and Failed: nothing is published after them.
    [[nodiscard]] bool is_terminal() const {
        return std::holds_alternative<Exited>(value) || std::holds_alternative<Failed>(value);
    }

    friend bool operator==(const ProcessState&, const ProcessState&) = default;
};

struct ProcessEvent {
    // One read of the child's stdout (1 to 4096 bytes, no decoding).
    struct Stdout {
        std::string bytes;
        friend bool operator==(const Stdout&, const Stdout&) = default;
    };
    struct Stderr {
        std::string bytes;
        friend bool operator==(const Stderr&, const Stderr&) = default;
    };
    struct State {
        ProcessState state;
        friend bool operator==(const State&, const State&) = default;
    };
    // A write to the child's stdin failed; the text of the failure.
    struct StdinError {
        std::string message;
        friend bool operator==(const StdinError&, const StdinError&) = default;
    };

    std::variant<Stdout, Stderr, State, StdinError> value;

    friend bool operator==(const ProcessEvent&, const ProcessEvent&) = default;
};

}  // namespace vantrel::system
