/*
 * Reads a whole file on a blocking task and replies with its content as one JSON string. A refused
 * path, a failed read and bytes that are not UTF-8 share one error text, each with its own reason.
 */
#include "base/fs/read_file.h"
#include "base/text/utf8.h"
#include "sdk/blocking_task.h"
#include "sdk/fs/command_path.h"
#include "sdk/fs/fs_texts.h"
#include "sdk/fs/handlers.h"
#include "sdk/fs/system_path.h"

namespace vantrel::sdk::fs::handlers {

namespace {

ErrorOr<json::Value> read_text_file(const std::string& path) {
    // Only the outcome counts here: a path with a NUL fails before read_file gets it.
    const auto checked = system_path(path);
    if (!checked) return make_error(texts::could_not_read(path, checked.error().message));
    auto bytes = vantrel::fs::read_file(path);
    if (!bytes) return make_error(texts::could_not_read(path, bytes.error().message));
    // Checked before the bytes become a JSON string; one bad byte fails the whole read.
    if (!text::is_valid_utf8(*bytes)) return make_error(texts::could_not_read(path, texts::not_utf8_stream));
    return json::Value(std::move(*bytes));
}

}  // namespace

boost::asio::awaitable<dispatch::Reply> read_text(dispatch::CommandCall call, FileCommand args) {
    const std::string path = CO_TRY(command_path(call, args));
    std::function<ErrorOr<json::Value>()> work = [path] { return read_text_file(path); };
    co_return co_await run_blocking_task(texts::read_task_failed, std::move(work));
}

}  // namespace vantrel::sdk::fs::handlers
