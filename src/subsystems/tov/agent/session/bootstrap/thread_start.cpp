/*
 * Asks the agent program for a conversation thread and finds the thread's id in the answer.
 * request_thread writes both requests before it waits, and a failed write ends it at once; the
 * awaited answer then goes through thread_id_from_answer.
 */
#include "subsystems/tov/agent/session/bootstrap/thread_start.h"

#include "subsystems/tov/agent/session/bootstrap/bootstrap_read.h"
#include "subsystems/tov/agent/session/bootstrap/bootstrap_requests.h"

namespace vantrel::tov {

namespace asio = boost::asio;

ErrorOr<std::string> thread_id_from_answer(const json::Value& answer) {
    if (answer.contains("error")) return make_error(std::string(kThreadStartFailed) + json::write(answer["error"]));
    // The order decides when several places hold a text: {"result":{"thread":{"id":"a"},"id":"b"}}
    // gives "a". A place holding a number or null is passed over.
    for (const char* place : {"/result/thread/id", "/result/threadId", "/result/id"}) {
        const json::Value::json_pointer pointer(place);
        if (answer.contains(pointer) && answer.at(pointer).is_string()) return answer.at(pointer).get<std::string>();
    }
    return make_error(std::string(kNoThreadId) + json::write(answer));
}

asio::awaitable<ErrorOr<std::string>> request_thread(AgentSession& session) {
    auto read_written = co_await session.process->write_message(account_read_request());
    CO_TRY(std::move(read_written));
    auto start_written = co_await session.process->write_message(thread_start_request());
    CO_TRY(std::move(start_written));
    auto answer_or = co_await wait_for_answer(session, kThreadStartId, kBootstrapPhase);
    auto answer = CO_TRY(std::move(answer_or));
    co_return thread_id_from_answer(answer);
}

}  // namespace vantrel::tov
