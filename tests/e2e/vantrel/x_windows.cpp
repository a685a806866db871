/*
 * Looks up windows by title and sends them requests or fake pointer input through Xlib. Each
 * public function opens its own display connection, walks the window tree afresh and closes the
 * connection on return, so no window list is kept between calls. What outlasts a call is the
 * process-wide X error handler that opening a display installs. Without a display the functions
 * return false or an empty result.
 */
#include "e2e/vantrel/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <memory>
#include <string>
#include <vector>

namespace vantrel::e2e {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A window without a name gives an empty string. Xlib allocates the name, so it is copied and then
// released with XFree.
std::string name_of(Display* display, Window window) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name) return {};
    std::string text(name);
    XFree(name);
    return text;
}

// The windows of exactly this title among the children of `parent`, and below them down to
// `depth` levels: a window manager puts each top-level window into a frame of its own.
void collect_titled(Display* display, Window parent, std::string_view title, int depth, std::vector<Window>& found) {
    Window root_return = 0, parent_return = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root_return, &parent_return, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        // A match ends the search on its branch: a titled window inside another of the same title
        // is not listed again.
        if (name_of(display, children[i]) == title) {
            found.push_back(children[i]);
        } else if (depth > 1) {
            collect_titled(display, children[i], title, depth - 1, found);
        }
    }
    if (children) XFree(children);
}

// The top-level windows of exactly this title.
std::vector<Window> windows_titled(Display* display, std::string_view title) {
    std::vector<Window> found;
    // Depth 3 covers the root's children, their children and one level more; the recursion passes
    // 2, then 1, and stops there.
    collect_titled(display, DefaultRootWindow(display), title, 3, found);
    return found;
}

// A window that goes away between the listing and the next request is no error of the test's.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

DisplayPtr open_display() {
    // Xlib's default handler ends the process on a protocol error such as BadWindow. This one has
    // to be in place before the first window request; the failed call then reports failure and the
    // caller moves on.
    XSetErrorHandler(ignore_errors);
    return DisplayPtr(XOpenDisplay(nullptr));
}

}  // namespace

bool window_viewable(std::string_view title) {
    auto display = open_display();
    if (!display) return false;
    for (const Window window : windows_titled(display.get(), title)) {
        XWindowAttributes attributes{};
        // A mapped window inside an unmapped parent is IsUnviewable, so being mapped is not
        // enough.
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
        // WM_DELETE_WINDOW travels as the first data item of a WM_PROTOCOLS client message. With
        // an empty event mask the server delivers it to the client that created the window, which
        // decides itself whether to close.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(delete_window);
        event.xclient.data.l[1] = CurrentTime;
        if (XSendEvent(display.get(), window, False, NoEventMask, &event)) sent = true;
    }
    // Waits until the X server has processed the messages, not until the program has acted on
    // them; callers must poll for the window's end.
    XSync(display.get(), False);
    return sent;
}

std::optional<WindowBox> window_box(std::string_view title) {
    auto display = open_display();
    if (!display) return std::nullopt;
    for (const Window window : windows_titled(display.get(), title)) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display.get(), window, &attributes) || attributes.map_state != IsViewable) continue;
        int x = 0, y = 0;
        Window child = 0;
        // The attributes' x and y are relative to the parent, which may be a window manager's
        // frame, so the window's own origin is translated to the root. A borderless window at (4,
        // 24) in a frame at (100, 50) gives (104, 74).
        XTranslateCoordinates(display.get(), window, DefaultRootWindow(display.get()), 0, 0, &x, &y, &child);
        return WindowBox{x, y, attributes.width, attributes.height};
    }
    return std::nullopt;
}

std::vector<std::pair<long, long>> window_icon_sizes(std::string_view title) {
    std::vector<std::pair<long, long>> sizes;
    auto display = open_display();
    if (!display) return sizes;
    const Atom icon = XInternAtom(display.get(), "_NET_WM_ICON", False);
    for (const Window window : windows_titled(display.get(), title)) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        // The length limit counts 32-bit units, so at most 4 MiB of the property is read. A window
        // without the property leaves data null and the next one is tried.
        if (XGetWindowProperty(display.get(), window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count,
                               &left, &data) != Success || data == nullptr)
            continue;
        // Each image: its width, its height, then width x height pixels (as longs, format 32).
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        // Each step skips two size values and the pixels. For a 16 x 16 image followed by a 32 x
        // 32 one, `at` goes from 0 to 258 to 1284, which is then the count and ends the loop. A
        // size of zero or less stops the walk, keeping the sizes found so far.
        for (unsigned long at = 0; format == 32 && at + 2 <= count;) {
            const long width = static_cast<long>(values[at]), height = static_cast<long>(values[at + 1]);
            if (width <= 0 || height <= 0) break;
            sizes.emplace_back(width, height);
            at += 2 + static_cast<unsigned long>(width * height);
        }
        XFree(data);
        break;
    }
    return sizes;
}

bool window_manager_running() {
    auto display = open_display();
    if (!display) return false;
    const Atom check = XInternAtom(display.get(), "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    // The call also succeeds when the root window lacks the property, with a count of 0, so the
    // count decides.
    const bool found = XGetWindowProperty(display.get(), DefaultRootWindow(display.get()), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &left, &data) == Success &&
                       count == 1;
    if (data) XFree(data);
    return found;
}

bool move_pointer(int x, int y) {
    auto display = open_display();
    if (!display) return false;
    // Screen -1 means the one the pointer is on. The last argument is a delay in milliseconds, and
    // CurrentTime is 0. True says only that the display opened.
    XTestFakeMotionEvent(display.get(), -1, x, y, CurrentTime);
    XSync(display.get(), False);
    return true;
}

bool press_pointer(bool down) {
    auto display = open_display();
    if (!display) return false;
    // Press and release are separate calls, so a drag is a press, some moves and a release.
    XTestFakeButtonEvent(display.get(), Button1, down ? True : False, CurrentTime);
    XSync(display.get(), False);
    return true;
}

}  // namespace vantrel::e2e
