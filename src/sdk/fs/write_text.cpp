/*
 * Resolves the path, then replaces the file's content on a blocking task. An error from
 * write_text_file is passed on without a further text around it.
 */
#include "sdk/blocking_task.h"
#include "sdk/fs/command_path.h"
#include "sdk/fs/fs_texts.h"
#include "sdk/fs/handlers.h"
#include "sdk/fs/text_file_writer.h"

namespace vantrel::sdk::fs::handlers {

boost::asio::awaitable<dispatch::Reply> write_text(dispatch::CommandCall call, FileCommand args) {
    const std::string path = CO_TRY(command_path(call, args));
    // The contents are moved into the work, so `args.request.contents` must not be read after
    // this.
    std::function<ErrorOr<json::Value>()> work =
        [path, contents = std::move(args.request.contents)]() -> ErrorOr<json::Value> {
        TRY(write_text_file(path, contents));
        return json::Value{{"written", true}};
    };
    co_return co_await run_blocking_task(texts::write_task_failed, std::move(work));
}

}  // namespace vantrel::sdk::fs::handlers
