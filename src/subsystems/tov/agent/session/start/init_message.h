// The first text frame of a page on "/agent": {"type": "init", "cookie": text or null}. Pings
// and pongs before it are let pass (the socket layer answers pings), a binary frame is refused
// with a "bridge/error" frame and the wait goes on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/node.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

struct AgentInitMessage {
    std::string type;
    std::optional<std::string> cookie;
};

// The message of a text read strictly (json::parse); "failed to parse agent init message" caused
// by the reader's error, or "expected first agent websocket message to be type=init".
ErrorOr<AgentInitMessage> read_init_message(const ErrorOr<json::Node>& parsed);

// Waits for the init message and takes its cookie into the context when it normalises to one.
// Fails with "agent websocket closed before init message was received" (also on the shutdown),
// "failed to receive websocket init message", a parse failure, or a failed send's socket error.
boost::asio::awaitable<ErrorOr<void>> receive_init_message(SessionConnection& connection,
                                                           AgentRequestContext& context);

}  // namespace vantrel::tov
