#include "sdk/blocking_task.h"
#include "sdk/storage/handlers.h"
#include "sdk/storage/storage_file.h"
#include "sdk/storage/storage_texts.h"
#include "sdk/storage/stored_value.h"

namespace vantrel::sdk::storage::handlers {

boost::asio::awaitable<dispatch::Reply> write(dispatch::CommandCall, WriteCommand args) {
    CO_TRY(check_storage_key(args.key));
    const auto file = CO_TRY(application_storage_file(args.application_id, args.key));
    // The call's own parsed value goes to the pool and is written from there in one pass.
    std::function<ErrorOr<json::Value>()> work = [file, value = std::move(args.value)]() -> ErrorOr<json::Value> {
        TRY(write_stored_value(file, value));
        return json::Value{{"written", true}};
    };
    co_return co_await run_blocking_task(texts::task_failed, std::move(work));
}

}  // namespace vantrel::sdk::storage::handlers
