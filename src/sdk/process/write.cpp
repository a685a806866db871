/*
 * Hands an application's bytes to the process service as input for one process, and answers null
 * on success.
 */
#include "sdk/process/application_process_service.h"
#include "sdk/process/handlers.h"

namespace vantrel::sdk::process::handlers {

boost::asio::awaitable<dispatch::Reply> write(dispatch::CommandCall call, WriteArgs args) {
    auto service = CO_TRY(call.service<ApplicationProcessService>("ApplicationProcessService"));
    // Copied byte for byte by range, so zero bytes survive.
    std::string bytes(args.data.begin(), args.data.end());
    auto written = co_await service->write(std::move(args.application_id), args.process_id, std::move(bytes));
    CO_TRY(std::move(written));
    co_return json::Value(nullptr);
}

}  // namespace vantrel::sdk::process::handlers
