// What the process manager needs to start one child and run it: the program and its
// surroundings, how to ask it to stop, and when its start counts as successful.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/channel.h"

namespace vantrel::system {

// One chunk of output on its way to whoever takes the child's events (see ProcessSpec).
struct OutputToken {};

// When start_managed_process may report a child as started.
struct Readiness {
    // As soon as the child has been spawned; no output is examined.
    struct Immediate {
        friend bool operator==(const Immediate&, const Immediate&) = default;
    };
    // A complete stdout line, trailing CRs and LFs removed, equals `marker` byte for byte.
    struct StdoutLine {
        std::string marker;
        std::chrono::nanoseconds start_timeout{};
        friend bool operator==(const StdoutLine&, const StdoutLine&) = default;
    };
    // A complete stdout line is a JSON object whose member "event" is the string `marker`.
    struct JsonEvent {
        std::string marker;
        std::chrono::nanoseconds start_timeout{};
        friend bool operator==(const JsonEvent&, const JsonEvent&) = default;
    };

    std::variant<Immediate, StdoutLine, JsonEvent> rule;

    friend bool operator==(const Readiness&, const Readiness&) = default;
};

inline constexpr std::chrono::nanoseconds default_stop_grace = std::chrono::seconds(10);
inline constexpr std::uint64_t default_stdin_capacity = 32;
inline constexpr std::uint64_t default_event_capacity = 128;

struct ProcessSpec {
    Readiness readiness;
    std::filesystem::path program;
    std::vector<std::string> args;
    // Set on top of the inherited environment, in order; a later pair with the same name wins.
    std::vector<std::pair<std::string, std::string>> env;
    // Absent: the host's current folder.
    std::optional<std::filesystem::path> working_dir;
    // Written to stdin once when the child is asked to stop, just before stdin is closed.
    std::optional<std::string> stop_message;
    // How long a stopping child may take before it is killed.
    std::chrono::nanoseconds stop_grace = default_stop_grace;
    // The child leads a process group of its own; the kill after the grace then reaches the
    // whole group, so also what the child started and left behind.
    bool new_process_group = false;
    // Chunks waiting for the child's stdin.
    std::uint64_t stdin_capacity = default_stdin_capacity;
    // Events offered to the process manager (read only while it waits for readiness).
    std::uint64_t event_capacity = default_event_capacity;
    // When set, the output readers read only as fast as the observer's consumer takes the
    // output: each chunk a reader has read waits for room to queue a token here before it is
    // sent (and the reader reads on only then), and the consumer takes one back once it has
    // passed a Stdout or Stderr event on. A full queue
    // leaves the pipes unread, and the child waits on its own writes. Once the receiving side
    // is gone the readers read on freely.
    std::optional<rt::Sender<OutputToken>> output_credit;

    // The defaults above for `program`; callers set the other fields directly.
    static ProcessSpec for_program(std::filesystem::path program) {
        ProcessSpec what;
        what.program = std::move(program);
        return what;
    }
};

}  // namespace vantrel::system
