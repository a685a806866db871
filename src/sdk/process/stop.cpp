/*
 * Passes the application id and process id to the process service, awaits the result, and turns a
 * failure into the command's error or success into null.
 */
#include "sdk/process/application_process_service.h"
#include "sdk/process/handlers.h"

namespace vantrel::sdk::process::handlers {

boost::asio::awaitable<dispatch::Reply> stop(dispatch::CommandCall call, StopArgs args) {
    auto service = CO_TRY(call.service<ApplicationProcessService>("ApplicationProcessService"));
    auto stopped = co_await service->stop(std::move(args.application_id), args.process_id);
    CO_TRY(std::move(stopped));
    co_return json::Value(nullptr);
}

}  // namespace vantrel::sdk::process::handlers
