/*
 * Resolves the path, then lists the folder on a blocking task and turns each entry into JSON in
 * the order list_folder gave them. A listing error ends the work through TRY, so no partial list
 * is replied.
 */
#include "sdk/blocking_task.h"
#include "sdk/fs/command_path.h"
#include "sdk/fs/folder_listing.h"
#include "sdk/fs/fs_texts.h"
#include "sdk/fs/handlers.h"

namespace vantrel::sdk::fs::handlers {

boost::asio::awaitable<dispatch::Reply> read_dir(dispatch::CommandCall call, FileCommand args) {
    const std::string path = CO_TRY(command_path(call, args));
    std::function<ErrorOr<json::OrderedValue>()> work = [path]() -> ErrorOr<json::OrderedValue> {
        // Made an array at once, so an empty folder replies [] and not null.
        json::OrderedValue listing = json::OrderedValue::array();
        for (const DirectoryEntry& entry : TRY(list_folder(path))) listing.push_back(directory_entry_json(entry));
        return listing;
    };
    co_return co_await run_blocking_task(texts::read_dir_task_failed, std::move(work));
}

}  // namespace vantrel::sdk::fs::handlers
