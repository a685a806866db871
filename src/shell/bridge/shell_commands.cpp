/*
 * Splits a command at its bar into area and name and runs it for the calling page. The event,
 * window and app areas return a value or an error, which run_shell_command turns into the answer
 * in one place. The opener and menu areas get the call itself, since their answer may come later,
 * from the blocking pool or from a menu's close. Arguments are read before anything is done, so a
 * missing or mistyped one fails the call without effect. The admission matters to the opener
 * alone, which holds URLs against its scopes.
 */
#include "shell/bridge/shell_commands.h"

#include <boost/asio/post.hpp>

#include <filesystem>

#include "base/json/call_arguments.h"
#include "runtime/runtime.h"
#include "runtime/spawn/opener.h"
#include "shell/bridge/answer.h"
#include "shell/bridge/menu_commands.h"
#include "shell/desktop/popup_menu.h"
#include "shell/shell_texts.h"
#include "shell/access/url_scope.h"
#include "shell/window.h"

namespace vantrel::shell::detail {
namespace {

// The shell's commands read their arguments as the program's own do.
ErrorOr<std::string> string_arg(const Invocation& call, std::string_view key) {
    return json::CallArguments(call.command, call.args).take<std::string>(key);
}

ErrorOr<std::uint64_t> id_arg(const Invocation& call, std::string_view key) {
    return json::CallArguments(call.command, call.args).take<std::uint64_t>(key);
}

// Any value; absent reads as null.
ErrorOr<nlohmann::json> payload_arg(const Invocation& call) {
    // Absence is not an error here, but a failure to read the arguments still is.
    auto payload = TRY(json::CallArguments(call.command, call.args).take_optional<json::Value>("payload"));
    return payload ? std::move(*payload) : nlohmann::json(nullptr);
}

ErrorOr<nlohmann::json> run_event_command(const ShellCommandServices& shell, const Invocation& call,
                                          std::string_view name) {
    if (name == "listen") {
        const auto event = TRY(string_arg(call, "event"));
        const auto id = TRY(id_arg(call, "handler"));
        // Checked before the listener is registered, so none is added under a label that has no
        // webview.
        if (!shell.windows.find_webview(call.webview_label)) {
            return make_error(texts::webview_not_found(call.webview_label));
        }
        shell.events.listen_page(call.webview_label, event, id);
        // The id is the page's own handler number, given back as the event id that "unlisten"
        // takes.
        return nlohmann::json(id);
    }
    if (name == "unlisten") {
        const auto event = TRY(string_arg(call, "event"));
        const auto id = TRY(id_arg(call, "eventId"));
        shell.events.unlisten_page(call.webview_label, event, id);
        return nlohmann::json(nullptr);
    }
    if (name == "emit") {
        const auto event = TRY(string_arg(call, "event"));
        const auto payload = TRY(payload_arg(call));
        // A null target means the event is not aimed at one; "emit_to" passes the address of its
        // target text instead.
        shell.events.emit(nullptr, event, payload);
        return nlohmann::json(nullptr);
    }
    if (name == "emit_to") {
        const auto target = TRY(string_arg(call, "target"));
        const auto event = TRY(string_arg(call, "event"));
        const auto payload = TRY(payload_arg(call));
        shell.events.emit(&target, event, payload);
        return nlohmann::json(nullptr);
    }
    return make_error(texts::command_not_found(call.command));
}

// Turns a window call's result into the common JSON form: the error passes through, a void success
// becomes null and a value becomes itself. The branch is settled at compile time because a void
// result has no value to read.
template <class T>
ErrorOr<nlohmann::json> as_json(ErrorOr<T> result) {
    if (!result) return make_error(result.error());
    if constexpr (std::is_void_v<T>) {
        return nlohmann::json(nullptr);
    } else {
        return nlohmann::json(*result);
    }
}

ErrorOr<nlohmann::json> run_window_command(const ShellCommandServices& shell, const Invocation& call,
                                           std::string_view name) {
    // Built from the caller's own window label; no command here takes a label from its arguments,
    // so a page acts on its own window.
    const Window window(call.app, call.window_label);
    if (name == "close") {
        // The page gets its answer before its window goes.
        if (!shell.windows.find_window(call.window_label)) {
            return make_error(texts::window_not_found(call.window_label));
        }
        // Captures the window by value, as the deferred task runs after this function has
        // returned. The result of close() is dropped because the page already has its answer by
        // then.
        shell.main.defer([window] { (void)window.close(); });
        return nlohmann::json(nullptr);
    }
    if (name == "show") return as_json(window.show());
    if (name == "hide") return as_json(window.hide());
    if (name == "set_focus") return as_json(window.set_focus());
    if (name == "minimize") return as_json(window.minimize());
    if (name == "unminimize") return as_json(window.unminimize());
    if (name == "toggle_maximize" || name == "internal_toggle_maximize") return as_json(window.toggle_maximize());
    if (name == "start_dragging") return as_json(window.start_dragging());
    if (name == "is_focused") return as_json(window.is_focused());
    if (name == "is_maximized") return as_json(window.is_maximized());
    if (name == "is_minimized") return as_json(window.is_minimized());
    if (name == "is_resizable") return as_json(window.is_resizable());
    if (name == "is_visible") return as_json(window.is_visible());
    if (name == "title") return as_json(window.title());
    return make_error(texts::command_not_found(call.command));
}

ErrorOr<nlohmann::json> run_app_command(const ShellCommandServices& shell, const Invocation& call,
                                        std::string_view name) {
    if (name == "version") return nlohmann::json(shell.config.version);
    if (name == "name") return nlohmann::json(shell.config.product_name);
    if (name == "identifier") return nlohmann::json(shell.config.identifier);
    return make_error(texts::command_not_found(call.command));
}

// Starting the opener forks; it runs on the blocking pool and answers from there.
void run_opener_command(const ShellCommandServices& shell, Invocation& call, std::string_view name,
                        const Admission& admission) {
    std::string target;
    if (name == "open_url") {
        auto url = string_arg(call, "url");
        if (!url) return answer(call, url);
        // Refused before anything is posted to the pool. The URL is moved into `target` only
        // afterwards, because the refusal text needs it.
        if (!url_admitted(*url, admission.scopes)) {
            call.responder.reject(texts::not_allowed_to_open_url(*url));
            return;
        }
        target = std::move(*url);
    } else if (name == "reveal_item_in_dir") {
        auto path = string_arg(call, "path");
        if (!path) return answer(call, path);
        // Keeps the folder only: "/srv/docs/a.pdf" gives "/srv/docs", and "a.pdf" gives an empty
        // text, replaced by "." on the next line.
        target = std::filesystem::path(*path).parent_path().string();
        if (target.empty()) target = ".";
    } else {
        call.responder.reject(texts::command_not_found(call.command));
        return;
    }
    // Takes copies of the responder and the target and no reference to `shell` or `call`, since it
    // runs on another thread after this function has returned.
    auto open = [responder = call.responder, target = std::move(target)] {
        auto opened = process::open_with_default_application(target);
        if (opened) {
            responder.resolve(nullptr);
        } else {
            responder.reject(opened.error().message);
        }
    };
    boost::asio::post(shell.runtime.blocking_executor(), std::move(open));
}

// Shows a page's menu over its webview; dismissing cancels the GTK menu, which then closes as
// a dismissed menu does.
ShowPopupMenu popup_over_webview(Windows& windows) {
    // Captures `windows` by reference, so it must outlive the returned function. The webview is
    // looked up at each showing, not when the function is made.
    return [&windows](const std::string& webview, int x, int y, std::span<const desktop::MenuItem> items,
                      desktop::OnPopupClosed on_closed) -> ErrorOr<std::function<void()>> {
        const WebviewEntry* entry = windows.find_webview(webview);
        if (!entry) return make_error(texts::webview_not_found(webview));
        auto menu = TRY(desktop::popup_menu_at_point(GTK_WIDGET(entry->view), x, y, items, std::move(on_closed)));
        // The reference moves from `menu` into a shared pointer because std::function needs a
        // callable that can be copied. Each copy of the dismiss function shares the menu, and the
        // last one to go drops the reference.
        const std::shared_ptr<GtkMenu> held(menu.release(), desktop::GObjectUnref{});
        return std::function<void()>([held] { gtk_menu_shell_cancel(GTK_MENU_SHELL(held.get())); });
    };
}

}  // namespace

// Every branch either answers or passes the call to a function that does; an unknown area is
// rejected at the end.
void run_shell_command(const ShellCommandServices& shell, Invocation& call, const Admission& admission) {
    // "menu|popup" gives "menu" and "popup". With no bar, find gives npos, and npos + 1 wraps to
    // 0, so area and name are both the whole text and the command ends as not found. With several
    // bars the first one splits, and the rest stay in the name.
    const auto bar = call.command.find('|');
    // Both parts are views into call.command, which must stay unchanged while they are in use.
    const std::string_view area = std::string_view(call.command).substr(0, bar);
    const std::string_view name = std::string_view(call.command).substr(bar + 1);
    if (area == "event") return answer(call, run_event_command(shell, call, name));
    if (area == "window") return answer(call, run_window_command(shell, call, name));
    if (area == "app") return answer(call, run_app_command(shell, call, name));
    if (area == "opener") return run_opener_command(shell, call, name, admission);
    // Passes the shared pointer itself, because the close callback needs a weak reference to the
    // menus. Releasing a menu finishes within the call, so the next line passes a plain reference.
    if (area == "menu") return run_menu_command(shell.menus, popup_over_webview(shell.windows), call, name);
    if (area == "resources") return run_resources_command(*shell.menus, call, name);
    call.responder.reject(texts::command_not_found(call.command));
}

}  // namespace vantrel::shell::detail
