// What the page's text comes to once no request of the session's own and no pending approval
// took it: an interrupt of the running turn, a JSON-RPC message for the agent program, or the
// input of a turn.
#pragma once

#include <string_view>

#include "base/json/value.h"
#include "subsystems/tov/agent/client_messages/client_frame.h"

namespace vantrel::tov {

// An object whose "type" is "bridge/interrupt" or "bridge/abort", or whose "command" is
// "interrupt" or "abort" (a "type" of another value still lets "command" decide).
bool parse_session_control(const json::Value& value);

// An object with a "method", "result" or "error" member, whatever its value.
bool is_json_rpc_message(const json::Value& value);

struct TurnText {
    enum class Kind { interrupt, pass_through, input };
    Kind kind = Kind::input;
    json::Value message;  // the parsed object, for pass_through
};

// By the trimmed text: "abort", "/abort", "interrupt" and "/interrupt" (exact case) interrupt;
// a text starting with "{" that parses is an interrupt by parse_session_control, else passed
// through by is_json_rpc_message; anything else is turn input.
TurnText classify_turn_text(std::string_view trimmed);
// The same for a frame read already, by its trimmed text and the value read from it.
TurnText classify_turn_text(const ClientFrame& frame);

}  // namespace vantrel::tov
