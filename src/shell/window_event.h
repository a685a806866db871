// Events of a window, delivered on the main thread to the window-event handlers.
#pragma once

namespace vantrel::shell {

class WindowEvent {
public:
    enum class Kind {
        close_requested,  // the close button or Window::close; can be prevented
        focused,          // focus gained or lost: see focused()
        destroyed,        // the window is gone
    };

    explicit WindowEvent(Kind kind, bool focused = false) : kind_(kind), focused_(focused) {}

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] bool focused() const { return focused_; }
    void prevent_close() { close_prevented_ = true; }
    [[nodiscard]] bool close_prevented() const { return close_prevented_; }

private:
    Kind kind_;
    bool focused_;
    bool close_prevented_ = false;
};

}  // namespace vantrel::shell
