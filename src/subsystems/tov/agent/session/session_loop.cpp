#include "subsystems/tov/agent/session/session_loop.h"

#include <string>

#include <boost/asio/deferred.hpp>

#include "base/log/log.h"
#include "subsystems/tov/agent/client_messages/bridge_requests.h"
#include "subsystems/tov/agent/client_messages/client_frame.h"
#include "subsystems/tov/agent/client_messages/frame_routes.h"
#include "subsystems/tov/agent/message_approvals.h"
#include "subsystems/tov/agent/protocol_log.h"
#include "subsystems/tov/agent/server_messages.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

constexpr log::Category kSessionLoopLog{"vantrel::tov::agent::session_loop"};

enum class Next { carry_on, end };

// Each text frame is read once; its handler and the log line look at that reading.
asio::awaitable<ErrorOr<void>> on_text(AgentSession& session, std::string text) {
    const ClientFrame frame(std::move(text));
    log_protocol_value(kReceived, kClientPeer, frame.value_as_sent() ? &*frame.value() : nullptr);
    co_return co_await handle_client_frame(session, frame);
}

asio::awaitable<ErrorOr<Next>> on_frame(AgentSession& session, IncomingFrame frame) {
    using K = IncomingFrame::Kind;
    switch (frame.kind) {
    case K::close:
    case K::stream_end:
        co_return Next::end;
    case K::receive_error:
        co_return make_error(Error("failed to receive websocket message", Error(std::move(frame.data))));
    case K::ping:  // the WebSocket layer has answered it with a pong of the same payload
    case K::pong:
        co_return Next::carry_on;
    case K::binary: {
        auto sent = co_await session.connection->send_text(json::write(bridge_error_frame(kBinaryFramesUnsupported)));
        CO_TRY(std::move(sent));
        co_return Next::carry_on;
    }
    case K::text:
        break;
    }
    auto handled = co_await on_text(session, std::move(frame.data));
    CO_TRY(std::move(handled));
    co_return Next::carry_on;
}

asio::awaitable<ErrorOr<Next>> on_event(AgentSession& session, SessionConnection::Event event) {
    if (auto* frame = std::get_if<IncomingFrame>(&event)) co_return co_await on_frame(session, std::move(*frame));
    // The server shuts down: the page is told with a close frame, whether or not it hears it.
    co_await session.connection->send_close();
    co_return Next::end;
}

asio::awaitable<ErrorOr<void>> on_line(AgentSession& session, boost::system::error_code ec, std::string line) {
    if (ec == asio::error::eof) co_return make_error("codex-app-server exited and closed stdout");
    if (ec) co_return make_error(Error("failed reading app-server stdout", Error(app_server_io_error_text(ec))));
    log::debug(kSessionLoopLog, "app-server stdout", {{"line", line}});
    auto handled = co_await handle_app_server_message(session, std::move(line));
    if (!handled) co_return handled;
    co_return co_await auto_answer_stored_approval(session);
}

asio::awaitable<ErrorOr<void>> run_loop(AgentSession& session) {
    for (;;) {
        auto raced = co_await session.connection->next_or(session.process->async_read_line(asio::deferred));
        if (raced.other && raced.other_first) {
            auto& [ec, line] = *raced.other;
            auto handled = co_await on_line(session, ec, std::move(line));
            if (!handled) co_return handled;
            raced.other.reset();
        }
        if (raced.event) {
            auto next_or = co_await on_event(session, std::move(*raced.event));
            auto next = CO_TRY(std::move(next_or));
            if (next == Next::end) co_return ErrorOr<void>{};
        }
        if (raced.other) {
            auto& [ec, line] = *raced.other;
            auto handled = co_await on_line(session, ec, std::move(line));
            if (!handled) co_return handled;
        }
    }
}

}  // namespace

asio::awaitable<ErrorOr<void>> run_agent_session_loop(AgentSession& session) {
    auto ended = co_await run_loop(session);
    // A write to the page that failed because the page went away meanwhile (its close frame
    // cancels a write under way, or its end comes a moment after the failed write) ends the
    // session as the page's going away does.
    if (!ended && session.connection->send_failed()) co_return ErrorOr<void>{};
    co_return ended;
}

}  // namespace vantrel::tov
