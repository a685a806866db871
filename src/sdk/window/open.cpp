#include <memory>

#include "base/text/uuid.h"
#include "packages/application/protocol/application_asset.h"
#include "packages/registry/application_package_registry.h"
#include "sdk/blocking_task.h"
#include "sdk/window/entry_url.h"
#include "sdk/window/handlers.h"
#include "sdk/window/local_entry.h"
#include "sdk/window/window_events.h"
#include "sdk/window/window_services.h"
#include "sdk/window/window_texts.h"

namespace vantrel::sdk::window::handlers {

namespace {

using packages::ApplicationPackageRegistry;

constexpr std::string_view task_failed = "application window task failed: {}";

struct EntrySources {
    std::shared_ptr<const ApplicationPackageRegistry> registry;
    std::shared_ptr<packages::LocalAssetScope> scope;
};

// The URL the entry page is loaded from.
ErrorOr<std::string> entry_url(const EntrySources& sources, std::string_view application_id,
                               const WindowEntry& entry) {
    if (const auto* package = std::get_if<PackageEntry>(&entry)) {
        TRY(packages::resolve_application_asset(*sources.registry, application_id, package->path));
        return package_entry_url(application_id, package->path);
    }
    if (const auto* local = std::get_if<LocalEntry>(&entry)) {
        auto package_directory = TRY(sources.registry->package_directory(application_id));
        const bool reads_local_files = TRY(sources.registry->grants(application_id, texts::local_files_permission));
        const LocalEntryAccess access{
            .application_id = application_id,
            .package_directory = std::move(package_directory),
            .reads_local_files = reads_local_files,
        };
        return allow_local_window_entry(local->path, access, *sources.scope);
    }
    return std::get<WebEntry>(entry).url;
}

// Registered before it is made, so that the window's first requests already know their
// application; forgotten again when it cannot be made.
ErrorOr<void> make_window(const WindowServices& services, const WindowPlan& plan, const std::string& application_id) {
    TRY(services.windows->register_application_window(plan.id, application_id));
    // The shell keeps the callbacks, so they hold it weakly: a strong hold would keep the shell
    // and the record alive through their own windows.
    const std::weak_ptr<ApplicationWindowService> weak_windows = services.windows;
    const std::weak_ptr<WindowShell> weak_shell = services.shell;
    WindowCallbacks callbacks{
        .page_load =
            [weak_windows, weak_shell](const std::string& webview) {
                const auto windows = weak_windows.lock();
                const auto shell = weak_shell.lock();
                if (windows && shell) apply_theme_on_page_load(*windows, *shell, webview);
            },
        .destroyed =
            [weak_windows, weak_shell, id = plan.id] {
                const auto windows = weak_windows.lock();
                const auto shell = weak_shell.lock();
                if (windows && shell) handle_application_window_event(*windows, *shell, id);
            },
    };
    if (auto made = services.shell->create(plan, std::move(callbacks)); !made) {
        services.windows->remove_application_window(plan.id);
        return made;
    }
    // A window that fails to show is closed; its destruction takes it out of the record.
    if (auto shown = services.shell->show(plan.id); !shown) {
        (void)services.shell->close(plan.id);
        return shown;
    }
    return {};
}

}  // namespace

boost::asio::awaitable<dispatch::Reply> open(dispatch::CommandCall call, OpenWindow args) {
    const std::string trimmed_entry = CO_TRY(checked_entry(args.request.entry));
    const auto title = CO_TRY(checked_title(args.request.title));
    const auto size = CO_TRY(checked_size(args.request.width, args.request.height));
    const auto services = CO_TRY(window_services(call));
    auto registry = CO_TRY(call.service<ApplicationPackageRegistry>("ApplicationPackageRegistry"));
    auto scope = CO_TRY(call.service<packages::LocalAssetScope>("LocalAssetScope"));
    const EntrySources sources{.registry = std::move(registry), .scope = std::move(scope)};

    // File looks, and the shell's answers from the main loop, are waited for on the pool.
    std::function<ErrorOr<json::OrderedValue>()> work = [=, request = std::move(args.request),
                                                         application_id = std::move(args.application_id)]()
        -> ErrorOr<json::OrderedValue> {
        const auto entry = TRY(classify_entry(trimmed_entry));
        // Out of the plan's initializer: a return from the middle of it would skip destroying
        // the members already made.
        auto url = TRY(entry_url(sources, application_id, entry));
        WindowPlan plan{
            .id = "application-" + Uuid::new_v4().to_string(),
            .title = std::string(texts::default_title),
            .size = size,
            .resizable = request.resizable,
            .maximized = request.maximized,
            .frame = request.frame,
            .entry_url = std::move(url),
        };
        if (title) {
            plan.title = *title;
        } else if (auto name = sources.registry->display_name(application_id)) {
            plan.title = std::move(*name);
        }
        TRY(make_window(services, plan, application_id));
        json::OrderedValue reply;
        reply["windowId"] = plan.id;
        return reply;
    };
    co_return co_await run_blocking_task(task_failed, std::move(work));
}

}  // namespace vantrel::sdk::window::handlers
