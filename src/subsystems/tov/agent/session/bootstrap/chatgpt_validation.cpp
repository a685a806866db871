/*
 * Judges a stored ChatGPT login by the account the agent program reports, and erases the stored
 * login when that fails. validate_stored_chatgpt_login runs read_and_check_account, which writes
 * the request, waits for the answer with its id and hands it to check_chatgpt_account.
 */
#include "subsystems/tov/agent/session/bootstrap/chatgpt_validation.h"

#include <string>

#include "subsystems/tov/agent/session/bootstrap/bootstrap_log.h"
#include "subsystems/tov/agent/session/bootstrap/bootstrap_read.h"
#include "subsystems/tov/agent/session/bootstrap/bootstrap_requests.h"
#include "subsystems/tov/agent/session/bootstrap/login/login_state.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

asio::awaitable<ErrorOr<void>> read_and_check_account(AgentSession& session) {
    auto written = co_await session.process->write_message(login_validation_request());
    CO_TRY(std::move(written));
    auto answer_or = co_await wait_for_answer(session, kLoginValidationId, kLoginValidationPhase);
    auto answer = CO_TRY(std::move(answer_or));
    co_return check_chatgpt_account(answer);
}

void forget_chatgpt_login(const std::filesystem::path& session_folder) {
    // Each clearing is tried on its own, so a failed first write does not keep the second file
    // from being emptied.
    if (auto cleared = write_login_selector(session_folder, ""); !cleared)
        log::warn(kLoginLog, "failed to clear invalid ChatGPT login selector",
                  {{"clear_error", cleared.error().chain()}});
    if (auto cleared = write_chatgpt_login_file(session_folder, ""); !cleared)
        log::warn(kLoginLog, "failed to clear invalid ChatGPT login state",
                  {{"clear_error", cleared.error().chain()}});
}

}  // namespace

ErrorOr<void> check_chatgpt_account(const json::Value& answer) {
    // The presence of the member decides, not its value: {"error": null} fails as "chatgpt login
    // failed: null".
    if (answer.contains("error")) return make_error(std::string(kChatgptLoginFailed) + json::write(answer["error"]));
    const json::Value::json_pointer type("/result/account/type");
    // The tests run in this order because at() throws on a missing path and get() on a value that
    // is not a string.
    const bool chatgpt = answer.contains(type) && answer.at(type).is_string() &&
                         answer.at(type).get<std::string>() == kChatgptSelector;
    if (!chatgpt) return make_error(std::string(kNoChatgptAccount));
    return {};
}

asio::awaitable<ErrorOr<void>> validate_stored_chatgpt_login(AgentSession& session) {
    auto validated = co_await read_and_check_account(session);
    if (!validated) forget_chatgpt_login(session.session_folder);
    co_return validated;
}

}  // namespace vantrel::tov
