#include <functional>

#include "sdk/terminal/application_terminal_service.h"
#include "sdk/terminal/handlers.h"
#include "sdk/terminal/session_job.h"
#include "sdk/terminal/terminal_texts.h"

namespace vantrel::sdk::terminal::handlers {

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
