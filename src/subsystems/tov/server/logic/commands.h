// Shell commands run for a client page, and blocking jobs run on the runtime's blocking pool.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/error.h"
#include "base/text/uuid.h"
#include "runtime/blocking.h"
#include "subsystems/tov/server/models/requests.h"

namespace vantrel::tov {

// {"success", "message"}, written in that order.
struct ServerResponse {
    bool success = false;
    std::string message;
};
std::string write_server_response(const ServerResponse& response);

// Runs `cmd` of the Info through "sh -c" with VANTREL_COOKIE and VANTREL_CONN_ID set; with
// `wait` true, answers after the command ended (stdout on exit 0, else stderr), otherwise at once.
boost::asio::awaitable<ServerResponse> run_shell_command(Info info, std::optional<Uuid> conn_id);

// Where blocking jobs run; set once at start-up (tests set their own pool).
void set_blocking_executor(boost::asio::any_io_executor executor);
boost::asio::any_io_executor blocking_executor();

// Runs a blocking job on the blocking pool and awaits it; "Join error: {}" when the job did
// not complete.
template <class T>
boost::asio::awaitable<ErrorOr<T>> join_blocking(std::function<ErrorOr<T>()> job) {
    auto [ec, result] = co_await rt::async_run_blocking(
        blocking_executor(), std::move(job), boost::asio::as_tuple(boost::asio::use_awaitable));
    if (ec || !result) co_return make_error("Join error: " + (ec ? ec.message() : std::string("job was dropped")));
    co_return std::move(*result);
}

// Runs a file-system job that cannot fail on the blocking pool, keeping the workers free for
// other connections; a job the pool could not run gives the empty value.
template <class T, class F>
boost::asio::awaitable<T> on_blocking_pool(F job) {
    auto [ec, result] = co_await rt::async_run_blocking(blocking_executor(), std::move(job),
                                                        boost::asio::as_tuple(boost::asio::use_awaitable));
    if (ec || !result) {
        if constexpr (std::is_same_v<T, ErrorOr<void>>)
            co_return make_error("Join error: " + (ec ? ec.message() : std::string("job was dropped")));
        else
            co_return T{};
    }
    co_return std::move(*result);
}

}  // namespace vantrel::tov
