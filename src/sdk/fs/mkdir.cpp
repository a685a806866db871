/*
 * Expands the path, then creates the folders on the blocking pool and replies with the path used.
 */
#include "sdk/blocking_task.h"
#include "sdk/fs/command_path.h"
#include "sdk/fs/folder_creation.h"
#include "sdk/fs/fs_texts.h"
#include "sdk/fs/handlers.h"

namespace vantrel::sdk::fs::handlers {

boost::asio::awaitable<dispatch::Reply> mkdir(dispatch::CommandCall call, FileCommand args) {
    const std::string path = CO_TRY(command_path(call, args));
    std::function<ErrorOr<json::Value>()> work = [path]() -> ErrorOr<json::Value> {
        if (auto made = create_folders(path); !made)
            return make_error(texts::could_not_create_folder(path, made.error().message));
        // The reply shows the path as valid UTF-8, which JSON text needs, while create_folders got
        // the raw bytes. A folder that already existed also gives "created": true.
        return json::Value{{"created", true}, {"path", texts::shown(path)}};
    };
    co_return co_await run_blocking_task(texts::mkdir_task_failed, std::move(work));
}

}  // namespace vantrel::sdk::fs::handlers
