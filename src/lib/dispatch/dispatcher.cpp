/*
 * Routes a page's call to the handler of its command and answers it. dispatch_native_command()
 * looks the name up and runs most handlers at once: they take their arguments and services, and
 * return a reply or an error that the dispatcher turns into resolve or reject. The main_ready
 * command has to wait, so it runs as a spawned coroutine that owns its call and answers it itself.
 * Handlers return at the first failure, so the order of their checks decides which error the page
 * sees.
 */
#include "lib/dispatch/dispatcher.h"

#include <boost/asio/awaitable.hpp>

#include "base/paths/xdg.h"
#include "base/text/utf8.h"
#include "boot/boot_commands.h"
#include "lib/dispatch/call_arguments.h"
#include "lib/dispatch/command_texts.h"
#include "lib/dispatch/inline_requests.h"
#include "lib/dispatch/native_command.h"
#include "lib/settings/settings_commands.h"
#include "lib/settings/settings_view.h"
#include "runtime/task.h"

namespace vantrel::dispatch {

namespace asio = boost::asio;

namespace {

using Json = nlohmann::json;

// Turns a null service pointer into an error naming the command and the service, so handlers can
// use the result without a check of their own.
template <class T>
ErrorOr<T*> service(T* pointer, const NativeCall& call, std::string_view name) {
    if (!pointer)
        return std::unexpected(
            Error(fmt::format("command {} needs the service {}, which is not available", call.command, name)));
    return pointer;
}

ErrorOr<void> require_permission(const DispatchServices& services, std::string_view application_id,
                                  std::string_view permission) {
    // Without a permission service nothing is granted: the null check fails and the call ends in
    // the missing-permission error.
    if (services.permissions && services.permissions->grants(application_id, permission)) return {};
    return std::unexpected(Error(fmt::format(fmt::runtime(texts::missing_permission), application_id, permission)));
}

// Every inline command: the reply, or the failure text.
using InlineResult = ErrorOr<Json>;

// The window label is taken before the coordinator, so a call from a window with several webviews
// is refused even while the coordinator is not registered.
InlineResult start_system(const NativeCall& call, const DispatchServices& services) {
    auto* app = TRY(service(services.app, call, "application handle"));
    const std::string window = TRY(take_calling_window(call));
    auto* coordinator = TRY(service(services.coordinator, call, "BootCoordinator"));
    TRY(boot::start_system(*coordinator, *app, window));
    return Json(nullptr);
}

InlineResult close_startup_failure(const NativeCall& call, const DispatchServices& services) {
    auto* app = TRY(service(services.app, call, "application handle"));
    const std::string window = TRY(take_calling_window(call));
    auto* coordinator = TRY(service(services.coordinator, call, "BootCoordinator"));
    TRY(boot::close_startup_failure(*coordinator, *app, window));
    return Json(nullptr);
}

// Goes through the serialized text, so the reply has the JSON form that serialize_settings_view()
// defines.
Json settings_reply(const settings::SettingsView& view) { return Json::parse(settings::serialize_settings_view(view)); }

InlineResult settings_get(const NativeCall& call, const DispatchServices& services) {
    const auto* manager = TRY(service(services.settings, call, "SettingsManager"));
    return settings_reply(TRY(settings::settings_get(*manager)));
}

InlineResult settings_save(const NativeCall& call, const DispatchServices& services) {
    // Decoded before the services are looked up, so a malformed request is reported as such even
    // while the settings are unavailable.
    const auto request = TRY(take_argument<settings::SaveSettingsRequest>(call, "request"));
    const auto* manager = TRY(service(services.settings, call, "SettingsManager"));
    auto* login_items = TRY(service(services.login_items, call, "login items"));
    return settings_reply(TRY(settings::settings_save(*manager, request, *login_items)));
}

InlineResult application_manager_refresh(const NativeCall& call, const DispatchServices& services) {
    auto* manager = TRY(service(services.package_manager, call, "ApplicationPackageManager"));
    // Does not wait: while a removal holds the lock, the refresh fails at once. The lock is kept
    // while the event goes out, so no removal can take it in between.
    auto removal = manager->removal_lock.try_lock();
    if (!removal) return std::unexpected(Error(std::string(texts::removal_in_progress)));
    // Without an emitter there is nobody to tell, and the refresh counts as done.
    ErrorOr<void> emitted = services.emit_to_all
                                ? services.emit_to_all("application-manager://changed", Json{{"removed", false}})
                                : ErrorOr<void>{};
    removal.reset();
    if (!emitted) return std::unexpected(std::move(emitted.error()));
    return Json(nullptr);
}

InlineResult application_manager_stopped(const NativeCall& call, const DispatchServices& services) {
    const std::string window = TRY(take_calling_window(call));
    const auto request_id = TRY(take_argument<std::string>(call, "requestId"));
    auto error = TRY(take_optional_argument<std::string>(call, "error"));
    auto* manager = TRY(service(services.package_manager, call, "ApplicationPackageManager"));
    // Comes after the arguments are read, so another window that sends a malformed call gets the
    // argument error instead of this one.
    if (window != "main") return std::unexpected(Error(std::string(texts::management_only_in_shell)));

    // Guards the map of pending acknowledgements until the function returns.
    std::lock_guard lock(manager->acknowledgements_mutex);
    // Taking the entry out lets one request be acknowledged once. A second call with the same id,
    // or one with an unknown id, finds nothing and still gets the normal null reply.
    auto entry = manager->pending_acknowledgements.extract(request_id);
    if (entry) (void)entry.mapped().send(std::move(error));  // a removal that stopped waiting drops it
    return Json(nullptr);
}

InlineResult application_os_platform(const NativeCall&, const DispatchServices&) { return Json("linux"); }

InlineResult application_notification_show(const NativeCall& call, const DispatchServices& services) {
    const auto application_id = TRY(take_argument<std::string>(call, "applicationId"));
    const auto request = TRY(take_argument<NotificationRequest>(call, "request"));
    // Checked before the texts are, so an application without the permission learns nothing about
    // their limits.
    TRY(require_permission(services, application_id, "notification:show"));

    const std::string_view body = text::trim(request.body);
    // The limits count bytes after trimming, not characters: 4096 bytes hold 2048 letters of two
    // bytes each in UTF-8. A body of blanks trims to empty and is refused.
    if (body.empty() || body.size() > 4096) return std::unexpected(Error(std::string(texts::notification_body_length)));
    std::string title = "Vantrel";
    if (request.title) {
        const std::string_view trimmed = text::trim(*request.title);
        if (trimmed.size() > 256) return std::unexpected(Error(std::string(texts::notification_title_length)));
        // A blank title is treated like an absent one and leaves the default in place.
        if (!trimmed.empty()) title = std::string(trimmed);
    }
    // The reply is null with or without a notification service; the page is not told whether
    // anything was shown.
    if (services.show_notification) services.show_notification(std::move(title), std::string(body));
    return Json(nullptr);
}

InlineResult application_fs_data_local_path(const NativeCall& call, const DispatchServices& services) {
    const auto application_id = TRY(take_argument<std::string>(call, "applicationId"));
    TRY(require_permission(services, application_id, "fs:readWrite"));
    // The home directory is checked first, so the data path is not asked for when there is none.
    if (paths::home_dir().empty()) return std::unexpected(Error(std::string(texts::no_local_data_directory)));
    const std::string path = paths::data_home().string();
    // JSON text must be UTF-8, and nlohmann::json throws by default when it serializes a string
    // that is not, while a Linux path may hold arbitrary bytes.
    if (!text::is_valid_utf8(path)) return std::unexpected(Error(std::string(texts::data_path_not_utf8)));
    return Json(path);
}

// Both parameters are taken by value, so they live in the coroutine's frame. References could
// dangle once dispatch_native_command() has returned while this task is still waiting.
asio::awaitable<void> main_ready_task(NativeCall call, DispatchServices services) {
    // The checks sit in a lambda because TRY leaves with a plain return, which a coroutine does
    // not allow; the error comes back as a value and is rejected below.
    auto reply = [&]() -> ErrorOr<std::pair<boot::BootCoordinator*, std::string>> {
        const std::string window = TRY(take_calling_window(call));
        auto* coordinator = TRY(service(services.coordinator, call, "BootCoordinator"));
        return std::pair{coordinator, window};
    }();
    if (!reply) {
        call.reject(reply.error().message);
        co_return;
    }
    auto [coordinator, window] = *reply;
    auto revealed = co_await boot::main_ready(coordinator, services.app, window);
    if (revealed)
        call.resolve(nullptr);
    else
        call.reject(revealed.error().message);
}

// Null means that the command has no inline handler, as for main_ready, which the dispatcher
// treats separately.
InlineResult (*inline_handler(NativeCommand command))(const NativeCall&, const DispatchServices&) {
    switch (command) {
        case NativeCommand::start_system: return start_system;
        case NativeCommand::close_startup_failure: return close_startup_failure;
        case NativeCommand::settings_get: return settings_get;
        case NativeCommand::settings_save: return settings_save;
        case NativeCommand::application_manager_refresh: return application_manager_refresh;
        case NativeCommand::application_manager_stopped: return application_manager_stopped;
        case NativeCommand::application_os_platform: return application_os_platform;
        case NativeCommand::application_notification_show: return application_notification_show;
        case NativeCommand::application_fs_data_local_path: return application_fs_data_local_path;
        default: return nullptr;
    }
}

}  // namespace

// True means that the call has been answered or that a task has taken over the answer. False means
// that it was left unanswered, because the name is unknown or no handler here serves the command.
bool dispatch_native_command(NativeCall call, const DispatchServices& services) {
    const auto command = find_native_command(call.command);
    if (!command) return false;
    if (auto handler = inline_handler(*command)) {
        // The handler sees the call by const reference and cannot move it away, so it is still
        // here to be answered.
        auto result = handler(call, services);
        if (result)
            call.resolve(std::move(*result));
        else
            call.reject(std::move(result.error().message));
        return true;
    }
    if (*command == NativeCommand::main_ready) {
        // Checked here and not in the task, because the executor that runs the task comes from the
        // application handle.
        if (!services.app) {
            call.reject(fmt::format("command {} needs the service application handle, which is not available",
                                    call.command));
            return true;
        }
        // The task gets the call by move and a copy of the services, so the caller's objects need
        // not outlive this function. The services behind the copied pointers must still live until
        // the task ends.
        const asio::any_io_executor executor = services.app->executor();
        (void)rt::spawn(executor, main_ready_task(std::move(call), services));
        return true;
    }
    // The handlers of the other commands come with the services they belong to.
    return false;
}

}  // namespace vantrel::dispatch

