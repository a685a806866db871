/*
 * Turns session work that yields no value into a pool job that yields a reply, adding the
 * command's own error text on the way.
 */
#include "sdk/terminal/session_job.h"

#include <string>

#include <fmt/format.h>

#include "sdk/blocking_task.h"

namespace vantrel::sdk::terminal {

boost::asio::awaitable<dispatch::Reply> run_session_job(std::string_view failed_text, std::string_view task_failed_text,
                                                        std::function<ErrorOr<void>()> work) {
    // The job holds its own copy of the text and the work, so it does not lean on the caller's
    // view while it runs.
    std::function<ErrorOr<json::OrderedValue>()> job = [failed = std::string(failed_text),
                                                        work = std::move(work)]() -> ErrorOr<json::OrderedValue> {
        if (auto done = work(); !done) return make_error(fmt::format(fmt::runtime(failed), done.error().message));
        return nullptr;
    };
    co_return co_await run_blocking_task(task_failed_text, std::move(job));
}

}  // namespace vantrel::sdk::terminal
