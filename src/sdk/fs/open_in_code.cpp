/*
 * Resolves the call's path, then on a blocking task checks that it exists, looks for the editor
 * command and starts it with the path. The first step to fail decides the error text, so a missing
 * path is reported even when the editor is not installed either.
 */
#include "sdk/blocking_task.h"
#include "sdk/fs/code_editor.h"
#include "sdk/fs/command_path.h"
#include "sdk/fs/fs_texts.h"
#include "sdk/fs/handlers.h"
#include "sdk/fs/system_path.h"

namespace vantrel::sdk::fs::handlers {

namespace {

ErrorOr<json::Value> open_in_code_editor(const std::string& path) {
    if (!path_exists(path)) return make_error(texts::path_does_not_exist(path));
    const auto command = find_code_command();
    if (!command) return make_error(std::string(texts::code_not_installed));
    if (auto started = start_code_editor(*command, path); !started)
        return make_error(texts::could_not_open_in_code(path, started.error().message));
    return json::Value{{"opened", true}};
}

}  // namespace

boost::asio::awaitable<dispatch::Reply> open_in_code(dispatch::CommandCall call, FileCommand args) {
    const std::string path = CO_TRY(command_path(call, args));
    // The path is captured by value, so the work owns its text wherever it runs.
    std::function<ErrorOr<json::Value>()> work = [path] { return open_in_code_editor(path); };
    co_return co_await run_blocking_task(texts::code_open_task_failed, std::move(work));
}

}  // namespace vantrel::sdk::fs::handlers
