// The event "application://terminal" with which a session reports its output, its exit, or a
// failure to wait for its child; sent to the main window only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::sdk::terminal {

// Where a session's events go: the program's sends each payload to the main window.
using TerminalEventSink = std::function<ErrorOr<void>(json::Value payload)>;

// What every event of a session names.
struct SessionLabel {
    std::string application_id;
    std::uint64_t terminal_id = 0;
    std::string terminal_key;  // as the start request gave it
};

// "data": the bytes, each a number 0 to 255, in order.
[[nodiscard]] json::Value data_event(const SessionLabel& label, std::span<const std::byte> bytes);
// "exit": the child's exit code.
[[nodiscard]] json::Value exit_event(const SessionLabel& label, std::uint32_t code);
// "error": the message.
[[nodiscard]] json::Value error_event(const SessionLabel& label, std::string message);

}  // namespace vantrel::sdk::terminal
