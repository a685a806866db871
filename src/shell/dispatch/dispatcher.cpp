/*
 * Decides whether a page may run a command, then hands the call to its row, whose start function
 * uses the helpers here to check permissions, spawn tasks and send the reply. Refusals go through
 * the call's responder.
 */
#include "shell/dispatch/dispatcher.h"

#include <algorithm>

#include "shell/dispatch/command_texts.h"
#include "shell/dispatch/permission_check.h"
#include "runtime/task.h"

namespace vantrel::dispatch {

namespace detail {

void answer(CallResponder& responder, Reply reply) {
    if (reply) {
        responder.resolve(std::move(*reply));
    } else {
        responder.reject(std::move(reply.error().message));
    }
}

ErrorOr<void> check_permission(const CommandCall& call, std::string_view application_id, Permission permission) {
    // Without the registry, no application holds any permission.
    const auto check = call.find_service<packages::PermissionCheck>();
    // A missing checker gives the same refusal as a missing permission; TRY below passes on a
    // failure of the check itself.
    if (!check) return make_error(texts::missing_permission(application_id, permission.name));
    if (!TRY(check->grants(application_id, permission.name)))
        return make_error(texts::missing_permission(application_id, permission.name));
    return {};
}

void start_task(const boost::asio::any_io_executor& executor, boost::asio::awaitable<void> task) {
    // Nobody joins it: the task answers the call itself.
    (void)rt::spawn(executor, std::move(task));
}

}  // namespace detail

Error CommandCall::missing_service(std::string_view name) const {
    return Error(texts::service_unavailable(command_, name));
}

// True means the call was taken on, though its answer may come later. False means nothing was
// answered, so the responder is still free for the caller to use.
bool dispatch_command(const CommandTable& table, CommandCall call) {
    const CommandRow* row = table.find(call.command());
    const CallerRule* callers = row ? &row->callers : table.namespace_callers(call.command());
    if (!callers) return false;
    // The caller is checked before the missing row, so a page outside the namespace is refused
    // even for an unknown name, while a permitted page gets false.
    if (!callers->any_webview && std::ranges::find(callers->webviews, call.webview()) == callers->webviews.end()) {
        call.responder()->reject(callers->refusal.empty() ? texts::not_available_to_page(call.command())
                                                           : std::string(callers->refusal));
        return true;
    }
    if (!row) return false;
    if (callers->takes_window && !call.sole_webview_of_window()) {
        call.responder()->reject(texts::needs_sole_webview(call.command()));
        return true;
    }
    // The row is passed along because start reads its permission; the call is moved and must not
    // be used afterwards.
    row->start(*row, std::move(call));
    return true;
}

}  // namespace vantrel::dispatch
