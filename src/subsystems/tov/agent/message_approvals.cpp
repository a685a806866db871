/*
 * Settles the agent program's approval requests, either with a text from the page or with answers
 * the session remembers. One elicitation and one command approval can be pending at a time, while
 * further requests wait in approval_queue. The page's answer clears the pending slot, may be
 * stored for later and is written to the agent program; auto_answer_stored_approval then replays
 * stored answers and moves the queue on until a round changes nothing. That call is left to the
 * caller, as answering does not start it.
 */
#include "subsystems/tov/agent/message_approvals.h"

#include <utility>

#include "base/json/value.h"
#include "base/log/log.h"
#include "subsystems/tov/agent/message_approvals/command_answer.h"
#include "subsystems/tov/agent/message_approvals/elicitation_answer.h"
#include "subsystems/tov/agent/message_approvals/registration.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

constexpr log::Category kApprovalLog{"vantrel::tov::agent::approvals"};

asio::awaitable<ErrorOr<void>> write_answer(AgentSession& session, const json::Value& answer) {
    if (!session.process) co_return make_error("codex-app-server is not running");
    co_return co_await session.process->write_message(answer);
}

// Answers the pending request from what the session remembers; true, as the processing step
// goes on after it.
template <class Pending>
asio::awaitable<ErrorOr<bool>> replay_stored(AgentSession& session, std::optional<Pending>& pending,
                                             std::string_view what, const json::Value& answer) {
    // The scope key is logged before the reset, which destroys the pending request it belongs to.
    log::info(kApprovalLog, what, {{"scope_key", pending->scope_key}});
    // Cleared before the write, so the slot is already free while the write is awaited. A failed
    // write does not restore the request.
    pending.reset();
    auto written = co_await write_answer(session, answer);
    CO_TRY(std::move(written));
    co_return true;
}

// One round of the processing step: true when it changed something and should run again.
asio::awaitable<ErrorOr<bool>> process_once(AgentSession& session) {
    if (session.pending_elicitation) {
        // An elicitation without a stored answer does not end the round: a pending command
        // approval may still be answered from the store.
        if (auto answer = answer_approval_request(*session.pending_elicitation, session.stored_answers))
            co_return co_await replay_stored(session, session.pending_elicitation,
                                             "auto-answering stored MCP elicitation", *answer);
    }
    if (session.pending_command_approval) {
        auto answer = build_stored_decision_response(*session.pending_command_approval, session.stored_answers);
        // An unanswered command approval waits for the page, and the queue waits with it.
        if (!answer) co_return false;
        co_return co_await replay_stored(session, session.pending_command_approval,
                                         "auto-answering stored command approval", *answer);
    }
    // Each path through the command branch has returned, so an elicitation still waiting for the
    // page is what can hold the queue back here.
    if (session.pending_elicitation || session.approval_queue.empty()) co_return false;
    ApprovalRecord next = std::move(session.approval_queue.front());
    // Taken off the queue before the send, so a failed send does not leave the request there to be
    // shown again.
    session.approval_queue.pop_front();
    // Shown as it is: unlike a forwarded message, this send leaves no protocol log line.
    const json::Value message = make_pending(session, std::move(next));
    auto sent = co_await session.connection->send_text(json::write(message));
    CO_TRY(std::move(sent));
    co_return true;
}

// Clears the slot and stores the answer to remember before writing, so both changes stand even if
// the write fails. The next request of the same kind can then be matched against the stored
// answer.
template <class Pending, class Stored>
asio::awaitable<ErrorOr<void>> settle_answer(AgentSession& session, std::optional<Pending>& pending,
                                             std::vector<Stored>& stored, ApprovalAnswer<Stored> answer) {
    pending.reset();
    if (answer.remember) stored.push_back(std::move(*answer.remember));
    co_return co_await write_answer(session, answer.response);
}

}  // namespace

// Runs until a round returns false or fails. Each true round has cleared a pending slot or taken
// one request off the queue.
asio::awaitable<ErrorOr<void>> auto_answer_stored_approval(AgentSession& session) {
    for (;;) {
        auto again_or = co_await process_once(session);
        auto again = CO_TRY(std::move(again_or));
        if (!again) co_return ErrorOr<void>{};
    }
}

asio::awaitable<ErrorOr<bool>> answer_pending_approval(AgentSession& session, std::string_view text) {
    // The frame lives in this coroutine, which keeps it valid for the overload that takes it by
    // reference.
    const ClientFrame frame{std::string(text)};
    co_return co_await answer_pending_approval(session, frame);
}

asio::awaitable<ErrorOr<bool>> answer_pending_approval(AgentSession& session, const ClientFrame& frame) {
    // Three outcomes: empty when the text answers nothing pending, an error when the write failed,
    // and a success otherwise. The first becomes false, so the caller may use the text as
    // something else.
    std::optional<ErrorOr<void>> settled;
    if (session.pending_elicitation) {
        if (auto answer = elicitation_answer_from_text(*session.pending_elicitation, frame.trimmed()))
            settled = co_await settle_answer(session, session.pending_elicitation,
                                             session.stored_answers.elicitations, std::move(*answer));
    }
    // Skipped once the elicitation took the text, so one text settles at most one request. A text
    // that does not fit the elicitation is still tried here.
    if (!settled && session.pending_command_approval) {
        // Null when the text is not JSON; the trimmed text is passed beside it.
        const json::Value* value = frame.value() ? &*frame.value() : nullptr;
        if (auto answer = build_command_approval_response(*session.pending_command_approval, frame.trimmed(), value))
            settled = co_await settle_answer(session, session.pending_command_approval,
                                             session.stored_answers.commands, std::move(*answer));
    }
    if (!settled) co_return false;
    CO_TRY(std::move(*settled));
    co_return true;
}

}  // namespace vantrel::tov
