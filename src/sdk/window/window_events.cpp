/*
 * Links the record of application windows to the shell. The label functions fix how a window id
 * names its webviews, entry_webview uses them to find the one that exists, and the two handlers
 * pass on a window's end and the theme.
 */
#include "sdk/window/window_events.h"

#include "sdk/window/window_texts.h"

namespace vantrel::sdk::window {

std::string frame_webview_label(std::string_view window_id) { return "frame-" + std::string(window_id); }

std::string content_webview_label(std::string_view window_id) { return "content-" + std::string(window_id); }

std::optional<std::string> entry_webview(const WindowShell& shell, std::string_view window_id) {
    // For "application-7" this tries "content-application-7", then "application-7", the label a
    // native window's webview carries.
    if (std::string content = content_webview_label(window_id); shell.has_webview(content)) return content;
    if (shell.has_webview(window_id)) return std::string(window_id);
    return std::nullopt;
}

void handle_application_window_event(ApplicationWindowService& service, WindowShell& shell,
                                     std::string_view window_id) {
    // Taking the window out also yields its owner, so a repeated event finds none and is not
    // announced twice.
    auto owner = service.remove_application_window(window_id);
    if (!owner) return;
    // The order the page reads: "applicationId", "windowId".
    json::OrderedValue payload{{"applicationId", std::move(*owner)}, {"windowId", std::string(window_id)}};
    shell.emit_to_main(texts::closed_event, std::move(payload));
}

void apply_theme_on_page_load(const ApplicationWindowService& service, WindowShell& shell,
                              std::string_view webview_label) {
    (void)shell.evaluate_script(webview_label, service.application_theme_script());
}

}  // namespace vantrel::sdk::window
