// Bringing the main window forward: what a deep link (and a second launch) does first.
#pragma once

#include "base/error.h"

namespace vantrel::deep_link {

// The window operations a deep link needs; the shell carries them out on its event loop.
class MainWindow {
public:
    virtual ~MainWindow() = default;
    virtual ErrorOr<void> show() = 0;
    virtual ErrorOr<void> unminimize() = 0;
    virtual ErrorOr<void> set_focus() = 0;
};

// Shows the window, then unminimises and focuses it. Nothing happens without a window; a
// refused show skips the other two; every failure is dropped.
inline void focus_main_window(MainWindow* window) {
    if (window == nullptr) return;
    if (!window->show()) return;
    (void)window->unminimize();
    (void)window->set_focus();
}

}  // namespace vantrel::deep_link
