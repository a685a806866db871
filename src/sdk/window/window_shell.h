// What the window commands ask of the desktop shell. The program's is ShellWindowHost (over
// the shell's windows); tests give one of their own. Failures are the commands' whole texts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "sdk/window/open_request.h"

namespace vantrel::sdk::window {

// A window to make: labelled `id`, hidden, showing `entry_url`.
struct WindowPlan {
    std::string id;
    std::string title;
    std::optional<WindowSize> size;  // none: the frame's default size
    bool resizable = true;
    bool maximized = false;
    WindowFrame frame = WindowFrame::vantrel;
    std::string entry_url;
};

// Called on the main thread once the window stands; a window that fails while it is made
// calls neither.
struct WindowCallbacks {
    // A page of the webview that shows the entry started loading, or finished.
    std::function<void(const std::string& webview_label)> page_load;
    // The window is gone, however it ended.
    std::function<void()> destroyed;
};

class WindowShell {
public:
    virtual ~WindowShell() = default;

    // Makes the window, not shown: "could not create application window: {}", or "application
    // window is not available" when the made window cannot be found.
    virtual ErrorOr<void> create(const WindowPlan& plan, WindowCallbacks callbacks) = 0;
    // "could not show application window: {}".
    virtual ErrorOr<void> show(std::string_view id) = 0;
    [[nodiscard]] virtual bool has_window(std::string_view id) const = 0;
    // A close request, as the title bar makes it: "could not close application window: {}".
    virtual ErrorOr<void> close(std::string_view id) = 0;
    // Out of the minimized state, shown, focused; the texts of the step that failed.
    virtual ErrorOr<void> focus(std::string_view id) = 0;
    [[nodiscard]] virtual bool has_webview(std::string_view label) const = 0;
    // The shell's own text on failure.
    virtual ErrorOr<void> evaluate_script(std::string_view webview_label, std::string script) = 0;
    // An event to the main window's pages; failures are dropped.
    virtual void emit_to_main(std::string_view event, json::OrderedValue payload) = 0;
};

}  // namespace vantrel::sdk::window
