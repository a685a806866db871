/*
 * Looks for the editor's command on the blocking pool, since the search makes file-system calls,
 * and replies true or false; a missing editor is not an error.
 */
#include "sdk/blocking_task.h"
#include "sdk/fs/code_editor.h"
#include "sdk/fs/fs_texts.h"
#include "sdk/fs/handlers.h"

namespace vantrel::sdk::fs::handlers {

boost::asio::awaitable<dispatch::Reply> code_available(dispatch::CommandCall, ApplicationOnly) {
    std::function<ErrorOr<json::Value>()> work = []() -> ErrorOr<json::Value> {
        return json::Value(find_code_command().has_value());
    };
    co_return co_await run_blocking_task(texts::code_detection_task_failed, std::move(work));
}

}  // namespace vantrel::sdk::fs::handlers
