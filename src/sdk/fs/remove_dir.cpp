/*
 * Resolves the path, then removes the folder and its content on a blocking task. The success reply
 * is built only after remove_folder_tree has succeeded.
 */
#include "sdk/blocking_task.h"
#include "sdk/fs/command_path.h"
#include "sdk/fs/folder_removal.h"
#include "sdk/fs/fs_texts.h"
#include "sdk/fs/handlers.h"

namespace vantrel::sdk::fs::handlers {

boost::asio::awaitable<dispatch::Reply> remove_dir(dispatch::CommandCall call, FileCommand args) {
    const std::string path = CO_TRY(command_path(call, args));
    std::function<ErrorOr<json::Value>()> work = [path]() -> ErrorOr<json::Value> {
        // The inner message gives only the reason, so the path the command worked on is added
        // here.
        if (auto removed = remove_folder_tree(path); !removed)
            return make_error(texts::could_not_remove_folder(path, removed.error().message));
        return json::Value{{"path", texts::shown(path)}, {"removed", true}};
    };
    co_return co_await run_blocking_task(texts::remove_dir_task_failed, std::move(work));
}

}  // namespace vantrel::sdk::fs::handlers
