#include "e2e/vantrel/x_windows.h"

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

namespace vantrel::e2e {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

std::string name_of(Display* display, Window window) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name) return {};
    std::string text(name);
    XFree(name);
    return text;
}

// The top-level windows of exactly this title.
std::vector<Window> windows_titled(Display* display, std::string_view title) {
    Window root_return = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
        if (name_of(display, children[i]) == title) found.push_back(children[i]);
    }
    if (children) XFree(children);
    return found;
}

// A window that goes away between the listing and the next request is no error of the test's.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

DisplayPtr open_display() {
    XSetErrorHandler(ignore_errors);
    return DisplayPtr(XOpenDisplay(nullptr));
}

}  // namespace

bool window_viewable(std::string_view title) {
    auto display = open_display();
    if (!display) return false;
    for (const Window window : windows_titled(display.get(), title)) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display.get(), window, &attributes) && attributes.map_state == IsViewable) return true;
    }
    return false;
}

bool window_exists(std::string_view title) {
    auto display = open_display();
    return display && !windows_titled(display.get(), title).empty();
}

bool request_window_close(std::string_view title) {
    auto display = open_display();
    if (!display) return false;
    const Atom protocols = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    const Atom delete_window = XInternAtom(display.get(), "WM_DELETE_WINDOW", False);
    bool sent = false;
    for (const Window window : windows_titled(display.get(), title)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(delete_window);
        event.xclient.data.l[1] = CurrentTime;
        if (XSendEvent(display.get(), window, False, NoEventMask, &event)) sent = true;
    }
    XSync(display.get(), False);
    return sent;
}

}  // namespace vantrel::e2e
