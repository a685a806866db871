/*
 * Opens an existing path with the desktop opener and replies once that program has ended. The wait
 * holds a thread, so open_path runs on the blocking pool. Its failures keep three cases apart:
 * nothing at the path, an opener that could not be run, and one that ended without success.
 */
#include "runtime/spawn/opener.h"
#include "sdk/blocking_task.h"
#include "sdk/fs/command_path.h"
#include "sdk/fs/fs_texts.h"
#include "sdk/fs/handlers.h"
#include "sdk/fs/quoted_text.h"
#include "sdk/fs/system_path.h"

namespace vantrel::sdk::fs::handlers {

namespace {

// The status as wait(2) reported it: the exit code in the second byte, or the signal with the
// core-dump bit.
int raw_wait_status(const vantrel::process::ExitStatus& status) {
    // Signal 11 with a core dump gives 11 | 128 = 139.
    if (status.signal) return *status.signal | (status.core_dumped ? 0x80 : 0);
    // Exit code 3 gives 3 << 8 = 768; the mask keeps the code within one byte.
    return (status.code.value_or(0) & 0xff) << 8;
}

ErrorOr<json::Value> open_path(const std::string& path) {
    // Checked first, so that a missing path gets its own message instead of the opener's status.
    if (!path_exists(path)) return make_error(texts::path_does_not_exist(path));
    const auto status = vantrel::process::run_opener_and_wait(path);
    if (!status) return make_error(texts::could_not_open(path, status.error().message));
    if (!status->success()) {
        const std::string command_line = fs::quoted(vantrel::process::opener_program()) + " " + fs::quoted(path);
        return make_error(texts::could_not_open(path, texts::launcher_failed(command_line, raw_wait_status(*status))));
    }
    return json::Value{{"opened", true}};
}

}  // namespace

boost::asio::awaitable<dispatch::Reply> open(dispatch::CommandCall call, FileCommand args) {
    const std::string path = CO_TRY(command_path(call, args));
    std::function<ErrorOr<json::Value>()> work = [path] { return open_path(path); };
    co_return co_await run_blocking_task(texts::open_task_failed, std::move(work));
}

}  // namespace vantrel::sdk::fs::handlers
