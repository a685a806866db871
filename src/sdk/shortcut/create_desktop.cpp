/*
 * Turns a shortcut request into a title, a resolved executable, arguments and a desktop folder,
 * then passes them to a blocking task. The first check to fail ends the command, so the
 * unsupported answer reaches only requests that passed them all.
 */
#include <filesystem>
#include <functional>

#include "base/paths/xdg.h"
#include "base/text/utf8.h"
#include "packages/registry/application_executable.h"
#include "sdk/blocking_task.h"
#include "sdk/shortcut/handlers.h"

namespace vantrel::sdk::shortcut::handlers {

namespace {

// What a platform's shortcut writer is given; this platform's writes nothing.
struct DesktopShortcut {
    std::string title;
    std::filesystem::path executable;
    std::vector<std::string> args;
    std::filesystem::path desktop;
};

ErrorOr<json::OrderedValue> write_desktop_shortcut(const DesktopShortcut&) {
    return make_error(std::string(texts::unsupported));
}

}  // namespace

boost::asio::awaitable<dispatch::Reply> create_desktop(dispatch::CommandCall call, CreateDesktopCommand args) {
    // A view into `args`, which the coroutine holds by value; the shortcut below takes its own
    // copy.
    const std::string_view title = text::trim(args.request.title);
    if (title.empty()) co_return make_error(std::string(texts::empty_title));
    const auto registry = CO_TRY(call.service<packages::ApplicationPackageRegistry>("ApplicationPackageRegistry"));
    auto executable = CO_TRY(
        packages::resolve_application_executable(*registry, args.application_id, text::trim(args.request.file)));
    const auto home = paths::find_home_dir();
    if (!home) co_return make_error(std::string(texts::no_desktop));
    DesktopShortcut shortcut{std::string(title), std::move(executable), std::move(args.request.args), *home / "Desktop"};
    // The closure owns the shortcut, so the work borrows nothing from this coroutine's locals.
    std::function<ErrorOr<json::OrderedValue>()> work = [shortcut = std::move(shortcut)] {
        return write_desktop_shortcut(shortcut);
    };
    co_return co_await run_blocking_task(texts::task_failed, std::move(work));
}

}  // namespace vantrel::sdk::shortcut::handlers
