// Events of a window, delivered on the main thread to the window-event handlers.
#pragma once

namespace vantrel::shell {

class WindowEvent {
public:
    enum class Kind {
        close_requested,  // the close button or Window::close; can be prevented
        focused,          // focus gained or lost: see focused()
        destroyed,        // the window is gone
        resized,          // its main webview got a new size: see width() and height()
    };

    explicit WindowEvent(Kind kind, bool focused = false) : kind_(kind), focused_(focused) {}
    // A resize: the size of the webview that fills the window, in physical pixels.
    static WindowEvent resize(unsigned width, unsigned height) {
        WindowEvent event(Kind::resized);
        event.width_ = width;
        event.height_ = height;
        return event;
    }

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] bool focused() const { return focused_; }
    [[nodiscard]] unsigned width() const { return width_; }
    [[nodiscard]] unsigned height() const { return height_; }
    void prevent_close() { close_prevented_ = true; }
    [[nodiscard]] bool close_prevented() const { return close_prevented_; }

private:
    Kind kind_;
    bool focused_;
    bool close_prevented_ = false;
    unsigned width_ = 0;
    unsigned height_ = 0;
};

}  // namespace vantrel::shell
