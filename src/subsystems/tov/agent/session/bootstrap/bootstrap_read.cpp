/*
 * Takes the agent program's output one line at a time, passes each line through the session's
 * handling, and only then parses it for the start-up exchange. wait_for_answer repeats
 * auto_answer_during_bootstrap until is_answer_to accepts a message for the request's id. An error
 * of the read or of the handling ends the wait at once.
 */
#include "subsystems/tov/agent/session/bootstrap/bootstrap_read.h"

#include <optional>
#include <string>
#include <tuple>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/json/node.h"
#include "subsystems/tov/agent/message_approvals.h"
#include "subsystems/tov/agent/server_messages.h"
#include "subsystems/tov/agent/session/bootstrap/bootstrap_log.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

// The next line of the agent program's output, or its read error (end of output included).
asio::awaitable<std::tuple<boost::system::error_code, std::string>> next_line(AppServerProcess& process) {
    if (auto ready = process.try_read_line()) co_return std::move(*ready);
    co_return co_await process.async_read_line(asio::as_tuple(asio::use_awaitable));
}

}  // namespace

asio::awaitable<ErrorOr<json::Value>> auto_answer_during_bootstrap(AgentSession& session, const ReadPhase& phase) {
    auto [ec, line] = co_await next_line(*session.process);
    // The end of output is an error code too, so it has to be tested before the general case,
    // which would otherwise report it as a read failure.
    if (ec == asio::error::eof) co_return make_error(std::string(phase.end_of_output));
    if (ec) co_return make_error(Error(std::string(phase.read_failure), Error(app_server_io_error_text(ec))));
    log::debug(kBootstrapLog, phase.label, {{"line", line}});

    auto handled = co_await handle_app_server_message(session, line);
    CO_TRY(std::move(handled));
    auto answered = co_await auto_answer_stored_approval(session);
    CO_TRY(std::move(answered));

    auto message = json::parse_value(line);
    // Null is no object, so is_answer_to turns it down and wait_for_answer simply reads on.
    if (!message) co_return json::Value(nullptr);
    co_return std::move(*message);
}

bool is_answer_to(const json::Value& message, std::uint64_t id) {
    if (!message.is_object()) return false;
    const auto found = message.find("id");
    if (found == message.end()) return false;
    if (found->is_number_unsigned()) return found->get<std::uint64_t>() == id;
    // The sign is tested before the unsigned read, since -2 converted to 64 unsigned bits would
    // become 18446744073709551614.
    if (found->is_number_integer()) return found->get<std::int64_t>() >= 0 && found->get<std::uint64_t>() == id;
    return false;
}

asio::awaitable<ErrorOr<json::Value>> wait_for_answer(AgentSession& session, std::uint64_t id,
                                                      const ReadPhase& phase) {
    for (;;) {
        auto message_or = co_await auto_answer_during_bootstrap(session, phase);
        auto message = CO_TRY(std::move(message_or));
        if (is_answer_to(message, id)) co_return std::move(message);
    }
}

}  // namespace vantrel::tov
