/*
 * Waits on the page's connection until a text frame arrives, decodes it as the init message and
 * stores its cookie in the request context. Pings, pongs and binary frames keep the wait going; a
 * close, a receive error, the shutdown or a text that is not a valid init message ends it with an
 * error. There is no time limit in the loop itself.
 */
#include "subsystems/tov/agent/session/start/init_message.h"

#include <variant>

#include "base/json/reader.h"
#include "base/json/value.h"
#include "subsystems/tov/agent/client_messages/bridge_requests.h"
#include "subsystems/tov/agent/protocol_log.h"
#include "subsystems/tov/agent/session/start/start_texts.h"
#include "subsystems/tov/connection/cookies.h"

namespace vantrel::json {
// Ties the JSON members to the struct for json::decode: a message without "type" fails to decode,
// one without "cookie" leaves the field empty.
template <>
struct Record<tov::AgentInitMessage> {
    static constexpr std::string_view name = "AgentInitMessage";
    static constexpr bool array_form = false;
    static constexpr auto fields = std::make_tuple(required("type", &tov::AgentInitMessage::type),
                                                   optional("cookie", &tov::AgentInitMessage::cookie));
};
}  // namespace vantrel::json

namespace vantrel::tov {

namespace texts = start_texts;

namespace {

// Built outside the coroutine: g++ 12 cannot keep brace-initialised JSON in a coroutine frame.
std::string binary_refusal() {
    return json::write(bridge_error_frame(texts::binary_before_init));
}

}  // namespace

ErrorOr<AgentInitMessage> read_init_message(const ErrorOr<json::Node>& parsed) {
    // Takes the parse result with its error, so that bad JSON and a wrong shape are both reported
    // under the same message with their own cause.
    if (!parsed) return make_error(Error(std::string(texts::parse_init), parsed.error()));
    auto message = json::decode<AgentInitMessage>(*parsed);
    if (!message) return make_error(Error(std::string(texts::parse_init), std::move(message).error()));
    if (message->type != "init") return make_error(std::string(texts::init_type));
    return message;
}

boost::asio::awaitable<ErrorOr<void>> receive_init_message(SessionConnection& connection,
                                                           AgentRequestContext& context) {
    using Kind = IncomingFrame::Kind;
    for (;;) {
        auto event = co_await connection.next();
        // Has to come before the std::get below, which throws when the event holds no frame.
        if (std::holds_alternative<SignalEvent<Shutdown>>(event)) co_return make_error(std::string(texts::closed_before_init));
        auto& frame = std::get<IncomingFrame>(event);
        switch (frame.kind) {
            case Kind::close:
            case Kind::stream_end:
                co_return make_error(std::string(texts::closed_before_init));
            case Kind::receive_error:
                co_return make_error(Error(std::string(texts::receive_init), Error(frame.data)));
            case Kind::ping:
            case Kind::pong:
                continue;
            case Kind::binary: {
                const std::string refusal = binary_refusal();
                log_protocol_message(kSent, kClientPeer, refusal);
                // A failed send ends the wait with the socket's error; otherwise the page may
                // still send its init message.
                auto sent = co_await connection.send_text(refusal);
                CO_TRY(std::move(sent));
                continue;
            }
            case Kind::text:
                // Leaves the switch only; the code below it runs for text frames alone and always
                // returns.
                break;
        }
        // Read once: the log line and the message both come from this reading.
        const ErrorOr<json::Node> parsed = json::parse(frame.data);
        // A text that did not parse is passed to the log as a null tree, before the error is
        // returned.
        log_protocol_tree(kReceived, kClientPeer, parsed ? &*parsed : nullptr);
        const AgentInitMessage init = CO_TRY(read_init_message(parsed));
        // A missing cookie is treated like an empty one. When nothing usable comes out, the
        // context keeps the cookie it already had.
        if (auto cookie = session_cookie_from_header(init.cookie.value_or(""))) context.cookie = std::move(cookie);
        // The log tells only whether there is a cookie, never its text.
        log::info(texts::kSessionLog, "AGENT_HANDLER: init message received",
                  {{"server_url", context.server_url.value_or("")},
                   {"has_cookie", context.cookie.has_value()},
                   {"client_uuid", context.client_uuid.value_or("")},
                   {"agent_uuid", context.agent_uuid.value_or("")}});
        co_return ErrorOr<void>{};
    }
}

}  // namespace vantrel::tov
