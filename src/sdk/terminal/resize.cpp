#include <functional>
#include <string>

#include <fmt/format.h>

#include "sdk/blocking_task.h"
#include "sdk/terminal/application_terminal_service.h"
#include "sdk/terminal/handlers.h"
#include "sdk/terminal/terminal_texts.h"

namespace vantrel::sdk::terminal::handlers {

namespace {

// The session's blocking work as a job on the blocking pool: null when it succeeds, else
// `failed_text` with the system's text; `task_failed_text` when the job does not complete.
boost::asio::awaitable<dispatch::Reply> run_session_job(std::string_view failed_text, std::string_view task_failed_text,
                                                        std::function<ErrorOr<void>()> work) {
    std::function<ErrorOr<json::OrderedValue>()> job = [failed = std::string(failed_text),
                                                        work = std::move(work)]() -> ErrorOr<json::OrderedValue> {
        if (auto done = work(); !done) return make_error(fmt::format(fmt::runtime(failed), done.error().message));
        return nullptr;
    };
    co_return co_await run_blocking_task(task_failed_text, std::move(job));
}

}  // namespace

boost::asio::awaitable<dispatch::Reply> resize(dispatch::CommandCall call, ResizeCommand args) {
    const auto service = CO_TRY(call.service<ApplicationTerminalService>("ApplicationTerminalService"));
    auto session = CO_TRY(service->check_terminal_owner(args.application_id, args.terminal_id));
    // Named: a temporary in a co_await expression is destroyed twice by g++ 12.
    std::function<ErrorOr<void>()> work = [session, size = vantrel::process::TerminalSize{args.rows, args.cols}] {
        return session->resize(size);
    };
    co_return co_await run_session_job(texts::resize_failed, texts::resize_task_failed, std::move(work));
}

}  // namespace vantrel::sdk::terminal::handlers
