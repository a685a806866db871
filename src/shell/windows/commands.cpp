// The calling window's own operations, "window|<name>": each acts on the window of the calling
// page and answers null, or what it reads (a flag, the title).
#include "base/json/value.h"
#include "shell/bridge/commands.h"
#include "shell/shell_texts.h"
#include "shell/windows/window.h"

namespace vantrel::shell::detail {
namespace {

template <class T>
dispatch::Reply as_reply(ErrorOr<T> result) {
    // The error is passed on as it is. A success without a value becomes null, and one with a
    // value becomes that value: an ErrorOr<bool> holding true answers true.
    if (!result) return make_error(std::move(result.error()));
    if constexpr (std::is_void_v<T>) {
        return json::OrderedValue(nullptr);
    } else {
        return json::OrderedValue(std::move(*result));
    }
}

// The member function is a template argument, so each operation gets a plain handler of its own
// that the table can name; as_reply takes the result type from it.
template <auto operation>
dispatch::Reply on_window(const dispatch::CommandCall& call) {
    const auto shell = TRY(call.service<ShellCommandServices>("shell"));
    // The label comes from the call, not from its arguments, so a page cannot name another window
    // here.
    const Window window(shell->app(), call.window());
    return as_reply((window.*operation)());
}

// The page gets its answer before its window goes.
dispatch::Reply close(const dispatch::CommandCall& call) {
    const auto shell = TRY(call.service<ShellCommandServices>("shell"));
    // Checked before deferring, because the deferred close discards its result and a missing
    // window would otherwise be answered with null.
    if (!shell->windows.find_window(call.window())) return make_error(texts::window_not_found(call.window()));
    const Window window(shell->app(), call.window());
    // The lambda keeps its own copy of the window, since the local one ends with this handler,
    // before the close runs.
    shell->main.defer([window] { (void)window.close(); });
    return json::OrderedValue(nullptr);
}

using dispatch::command;

constexpr dispatch::CommandRow rows[] = {
    command<&close>("window|close", admitted_pages),
    command<&on_window<&Window::show>>("window|show", admitted_pages),
    command<&on_window<&Window::hide>>("window|hide", admitted_pages),
    command<&on_window<&Window::set_focus>>("window|set_focus", admitted_pages),
    command<&on_window<&Window::minimize>>("window|minimize", admitted_pages),
    command<&on_window<&Window::unminimize>>("window|unminimize", admitted_pages),
    command<&on_window<&Window::toggle_maximize>>("window|toggle_maximize", admitted_pages),
    command<&on_window<&Window::toggle_maximize>>("window|internal_toggle_maximize", admitted_pages),
    command<&on_window<&Window::start_dragging>>("window|start_dragging", admitted_pages),
    command<&on_window<&Window::is_focused>>("window|is_focused", admitted_pages),
    command<&on_window<&Window::is_maximized>>("window|is_maximized", admitted_pages),
    command<&on_window<&Window::is_minimized>>("window|is_minimized", admitted_pages),
    command<&on_window<&Window::is_resizable>>("window|is_resizable", admitted_pages),
    command<&on_window<&Window::is_visible>>("window|is_visible", admitted_pages),
    command<&on_window<&Window::title>>("window|title", admitted_pages),
};

}  // namespace

// The span points into the constant table, which lives as long as the program.
std::span<const dispatch::CommandRow> window_commands() { return rows; }

}  // namespace vantrel::shell::detail
