// The event "application://terminal" with which a session reports its output, its exit, or a
// failure to wait for its child; sent to the main window only. Each payload is compact JSON
// text with the members in the order the peers read: "applicationId", "terminalId",
// "terminalKey", "kind", "data", "code", "message", every one present.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "base/error.h"
#include "sdk/byte_data_events.h"
#include "shell/dispatch/page_events.h"

namespace vantrel::sdk::terminal {

// Where a session's events go: the program sends each payload to the main window. `taken`
// (empty for the events that carry no output) runs exactly once when the main window has taken
// the event, or it could not reach it; the output reader waits for it (see session_threads.h).
using TerminalEventSink = std::function<ErrorOr<void>(std::string payload_json, dispatch::EventTaken taken)>;

// What every event of a session names.
struct SessionLabel {
    std::string application_id;
    std::uint64_t terminal_id = 0;
    std::string terminal_key;  // as the start request gave it
};

// The "data" events of one session: the members before "data" are written once, and each
// chunk's bytes straight into the text, each a number 0 to 255, in order.
[[nodiscard]] ByteDataEvents data_events(const SessionLabel& label);

// "data": the bytes, each a number 0 to 255, in order.
[[nodiscard]] std::string data_event(const SessionLabel& label, std::span<const std::byte> bytes);
// "exit": the child's exit code.
[[nodiscard]] std::string exit_event(const SessionLabel& label, std::uint32_t code);
// "error": the message.
[[nodiscard]] std::string error_event(const SessionLabel& label, std::string message);

}  // namespace vantrel::sdk::terminal
