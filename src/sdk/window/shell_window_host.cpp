/*
 * Makes and drives application windows through the shell's app handle. create turns a plan into
 * one window configuration and one or two webview configurations, ties the callbacks to their
 * events and hands it all over in a single call; the window stays hidden until show. No window
 * object is kept: the later methods find a window or webview by its label, so they depend on the
 * labels chosen in create.
 */
#include "sdk/window/shell_window_host.h"

#include <cmath>

#include <fmt/format.h>

#include "net/loopback_port_guard.h"
#include "sdk/window/window_events.h"
#include "sdk/window/window_texts.h"
#include "shell/windows/window.h"

namespace vantrel::sdk::window {

namespace {

constexpr int title_bar_height = 36;
constexpr shell::Size framed_default_size{800, 600};
// Equal to the lower limits of checked_size, so a size that passed the check is never below it.
constexpr shell::Size framed_min_size{200, 120};
// The title bar: the program's own page, in its own mode.
constexpr std::string_view frame_page = "index.html?applicationWindow=1";
// The title bar's page runs in the main page's web process: it is a page of the same program.
constexpr std::string_view frame_process_peer = "main";

// Puts the shell's message into the command's text: could_not_close with the cause "denied" gives
// "could not close application window: denied".
Error failed(std::string_view text, const Error& cause) {
    return Error(fmt::format(fmt::runtime(text), cause.message));
}

// Fractions end here: 800.4 becomes 800 and 800.5 becomes 801. The range kept by checked_size fits
// an int.
shell::Size points(const WindowSize& size) {
    return {static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height))};
}

}  // namespace

ErrorOr<void> ShellWindowHost::create(const WindowPlan& plan, WindowCallbacks callbacks) {
    shell::WindowConfig window;
    window.label = plan.id;
    window.title = plan.title;
    window.resizable = plan.resizable;
    window.maximized = plan.maximized;
    window.visible = false;
    window.create = false;
    // The handler filters for the destroyed event, and skips an empty callback because calling an
    // empty std::function throws.
    window.on_event = [destroyed = std::move(callbacks.destroyed)](shell::WindowEvent& event) {
        if (event.kind() == shell::WindowEvent::Kind::destroyed && destroyed) destroyed();
    };

    // No page of the window, its title bar included, loads the local server.
    shell::WebviewConfig entry;
    entry.page = plan.entry_url;
    entry.refused_loopback_port = net::local_server_port;
    std::vector<shell::WebviewConfig> webviews;
    if (plan.frame == WindowFrame::native) {
        // Without a size the configuration's own default stands; framed_default_size serves framed
        // windows only.
        if (plan.size) window.inner_size = points(*plan.size);
        entry.label = plan.id;
    } else {
        window.inner_size = plan.size ? points(*plan.size) : framed_default_size;
        window.min_size = framed_min_size;
        window.decorations = false;
        shell::WebviewConfig frame;
        frame.label = frame_webview_label(plan.id);
        frame.page = std::string(frame_page);
        // At the top left, with no fixed width, 36 high. In an 800 by 600 window that leaves 564
        // for the entry below.
        frame.placement = {0, 0, std::nullopt, title_bar_height};
        frame.share_web_process_with = std::string(frame_process_peer);
        frame.refused_loopback_port = net::local_server_port;
        webviews.push_back(std::move(frame));
        entry.label = content_webview_label(plan.id);
        // Everything below the title bar, however the window's size changes.
        entry.placement = {0, title_bar_height, std::nullopt, std::nullopt};
    }
    // Must follow the branches above, because the label is copied here and differs between them.
    // The theme script is sent to the webview of this label.
    entry.on_page_load = [page_load = std::move(callbacks.page_load), label = entry.label] {
        if (page_load) page_load(label);
    };
    webviews.push_back(std::move(entry));

    if (auto made = app_.create_window_with_webviews(std::move(window), std::move(webviews)); !made)
        return std::unexpected(failed(texts::could_not_create, made.error()));
    if (!app_.get_webview_window(plan.id)) return make_error(std::string(texts::not_available));
    return {};
}

ErrorOr<void> ShellWindowHost::show(std::string_view id) {
    const shell::Window window(app_, std::string(id));
    if (auto shown = window.show(); !shown) return std::unexpected(failed(texts::could_not_show, shown.error()));
    return {};
}

bool ShellWindowHost::has_window(std::string_view id) const { return app_.get_webview_window(id).has_value(); }

ErrorOr<void> ShellWindowHost::close(std::string_view id) {
    const shell::Window window(app_, std::string(id));
    // The record of windows is not touched here; it changes when the destroyed event arrives.
    if (auto closed = window.close(); !closed) return std::unexpected(failed(texts::could_not_close, closed.error()));
    return {};
}

ErrorOr<void> ShellWindowHost::focus(std::string_view id) {
    const shell::Window window(app_, std::string(id));
    // Each step runs only if the one before it succeeded, and a failure does not undo the earlier
    // steps: a window that cannot take the focus stays restored and shown.
    if (auto restored = window.unminimize(); !restored)
        return std::unexpected(failed(texts::could_not_restore, restored.error()));
    if (auto shown = window.show(); !shown) return std::unexpected(failed(texts::could_not_show, shown.error()));
    if (auto focused = window.set_focus(); !focused)
        return std::unexpected(failed(texts::could_not_focus, focused.error()));
    return {};
}

bool ShellWindowHost::has_webview(std::string_view label) const { return app_.has_webview(label); }

ErrorOr<void> ShellWindowHost::evaluate_script(std::string_view webview_label, std::string script) {
    return app_.evaluate_script(webview_label, std::move(script));
}

void ShellWindowHost::emit_to_main(std::string_view event, json::OrderedValue payload) {
    (void)app_.emit_to("main", event, std::move(payload));
}

}  // namespace vantrel::sdk::window
