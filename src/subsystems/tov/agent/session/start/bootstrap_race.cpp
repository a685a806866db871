/*
 * Runs the start-up exchange in a spawned task that hands its result through a oneshot channel,
 * while the caller waits on the connection for whichever end comes first. The task is then aborted
 * and joined before the outcome is examined, because it works on a session that it holds only by
 * reference.
 */
#include "subsystems/tov/agent/session/start/bootstrap_race.h"

#include "runtime/oneshot.h"
#include "runtime/task.h"
#include "subsystems/tov/agent/session/bootstrap/bootstrap.h"
#include "subsystems/tov/agent/session/start/start_texts.h"

namespace vantrel::tov {

namespace asio = boost::asio;
namespace texts = start_texts;

namespace {

using Outcome = ErrorOr<std::string>;

asio::awaitable<void> run_bootstrap(AgentSession& session, rt::OneshotSender<Outcome> result) {
    result.send(co_await bootstrap_app_server(session));
}

}  // namespace

asio::awaitable<ErrorOr<std::optional<std::string>>> bootstrap_within(AgentSession& session,
                                                                      std::chrono::steady_clock::duration limit) {
    using End = SessionConnection::Watched<Outcome>::End;
    SessionConnection& connection = *session.connection;
    auto [result_tx, result_rx] = rt::oneshot<Outcome>();
    // On the socket's strand the exchange does not run at the same time as other work of that
    // strand.
    auto task = rt::spawn_on(rt::strand_of(connection.socket().get_executor()),
                             run_bootstrap(session, std::move(result_tx)));
    auto watched = co_await connection.receive_watched(result_rx, limit);
    // Abandoned at its next wait, unless it has ended; either way nothing of it runs afterwards.
    task.abort();
    auto ended = co_await task.join();

    switch (watched.end) {
        case End::value:
            co_return std::optional<std::string>(CO_TRY(std::move(*watched.value)));
        // The sender went away without sending a value. The join result tells why: the task's own
        // error, or a plain end.
        case End::closed:
            co_return make_error(ended ? std::string("the start-up exchange ended without a result")
                                       : ended.error().description);
        case End::time_limit:
            co_return make_error(std::string(texts::bootstrap_timed_out));
        case End::shutdown:
            co_await connection.send_close();
            co_return make_error(std::string(texts::shutdown_during_bootstrap));
        // The page is gone, which is a success without a thread id, not an error.
        case End::socket_end:
            break;
    }
    co_return std::optional<std::string>();
}

}  // namespace vantrel::tov
