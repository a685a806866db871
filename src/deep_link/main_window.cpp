/*
 * Brings a window forward, giving up early if there is none or it refuses to show.
 */
#include "deep_link/main_window.h"

namespace vantrel::deep_link {

void focus_main_window(MainWindow* window) {
    if (window == nullptr) return;
    if (!window->show()) return;
    (void)window->unminimize();
    (void)window->set_focus();
}

}  // namespace vantrel::deep_link
