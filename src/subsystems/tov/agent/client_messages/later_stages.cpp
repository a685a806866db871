/*
 * Takes a text through the steps left for turn text: a pending approval may use it up, otherwise
 * classify_turn_text decides between interrupt, pass-through and input. Each call ends after one
 * of these outcomes, and a failure in the approval step ends it before the text is classified.
 */
#include "subsystems/tov/agent/client_messages/later_stages.h"

#include "base/text/utf8.h"
#include "subsystems/tov/agent/client_messages/bridge_requests.h"
#include "subsystems/tov/agent/client_messages/session_control.h"
#include "subsystems/tov/agent/client_messages/turn_requests.h"
#include "subsystems/tov/agent/message_approvals.h"
#include "subsystems/tov/agent/server_messages.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

asio::awaitable<ErrorOr<void>> interrupt_turn(AgentSession& session) {
    if (auto request = build_turn_interrupt_request(session)) co_return co_await session.process->write_message(*request);
    // Without a running turn there is no request to write, so the page is told instead.
    co_return co_await forward_server_message_to_client(session, bridge_error_frame(kNoActiveTurn));
}

}  // namespace

asio::awaitable<ErrorOr<void>> handle_turn_text(AgentSession& session, std::string text) {
    // Views the text parameter, which the coroutine owns by value, so the view holds across the
    // awaits below.
    const std::string_view trimmed = text::trim(text);
    auto answered = co_await answer_pending_approval(session, trimmed);
    if (!answered) co_return make_error(std::move(answered.error()));
    // The text was the approval's answer; going on would send it to the agent program a second
    // time as input.
    if (*answered) co_return ErrorOr<void>{};
    auto turn_text = classify_turn_text(trimmed);
    switch (turn_text.kind) {
    case TurnText::Kind::interrupt:
        co_return co_await interrupt_turn(session);
    case TurnText::Kind::pass_through:
        co_return co_await session.process->write_message(turn_text.message);
    case TurnText::Kind::input:
        break;
    }
    co_return co_await session.process->write_message(build_turn_input_request(session, text));
}

}  // namespace vantrel::tov
