/*
 * Expands the path first, so a bad one fails as an error, then tests it on the blocking pool. The
 * work holds its own copy of the path.
 */
#include "sdk/blocking_task.h"
#include "sdk/fs/command_path.h"
#include "sdk/fs/fs_texts.h"
#include "sdk/fs/handlers.h"
#include "sdk/fs/system_path.h"

namespace vantrel::sdk::fs::handlers {

boost::asio::awaitable<dispatch::Reply> exists(dispatch::CommandCall call, FileCommand args) {
    const std::string path = CO_TRY(command_path(call, args));
    std::function<ErrorOr<json::Value>()> work = [path]() -> ErrorOr<json::Value> {
        return json::Value(path_exists(path));
    };
    co_return co_await run_blocking_task(texts::exists_task_failed, std::move(work));
}

}  // namespace vantrel::sdk::fs::handlers
