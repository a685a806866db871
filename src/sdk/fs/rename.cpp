#include <cerrno>
#include <cstdio>

#include "sdk/blocking_task.h"
#include "sdk/fs/command_path.h"
#include "sdk/fs/fs_texts.h"
#include "sdk/fs/handlers.h"
#include "sdk/fs/system_path.h"

namespace vantrel::sdk::fs::handlers {

namespace {

// One rename(2): a file at `to` is replaced, a folder only replaces an empty folder, nothing is
// created above `to`, and another file system is an error.
ErrorOr<void> rename_path(const std::string& from, const std::string& to) {
    const char* source = TRY(system_path(from));
    const char* target = TRY(system_path(to));
    if (std::rename(source, target) != 0) return make_error(Error::from_errno(errno));
    return {};
}

}  // namespace

boost::asio::awaitable<dispatch::Reply> rename(dispatch::CommandCall call, RenameCommand args) {
    const std::string from = CO_TRY(command_path(call, args.application_id, args.request.from));
    const std::string to = CO_TRY(command_path(call, args.application_id, args.request.to));
    std::function<ErrorOr<json::Value>()> work = [from, to]() -> ErrorOr<json::Value> {
        if (auto renamed = rename_path(from, to); !renamed)
            return make_error(texts::could_not_rename(from, to, renamed.error().message));
        return json::Value{{"from", texts::shown(from)}, {"renamed", true}, {"to", texts::shown(to)}};
    };
    co_return co_await run_blocking_task(texts::rename_task_failed, std::move(work));
}

}  // namespace vantrel::sdk::fs::handlers
