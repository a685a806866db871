// One status-area indicator of libayatana-appindicator (0.5.92, Debian 12), made so that the
// library's own start of it cannot misfire. Main loop only.
//
// The library starts an indicator with two requests at once: a watch of the tray host's name
// (the StatusNotifierWatcher) and a request for the session bus; GIO answers each of them from its
// thread pool. Once the watch has the bus, it asks who owns the host's name, and on the answer it
// makes its proxy of the host on the connection that the library's own bus request stores. When
// that request comes back later (a busy pool, a loaded machine), the library asks GIO for a proxy
// on no connection: "GLib-GIO-CRITICAL **: g_dbus_proxy_new: assertion 'G_IS_DBUS_CONNECTION
// (connection)' failed", and that indicator never reaches the host, which only a restart of the
// host would mend.
//
// So the indicator is made in a main context of its own (nested_context.h), where both answers and
// all that follows from them arrive. The watch reports the host only on a further answer, which it
// asks for when it handles its own bus answer: that report comes in a later round of the context
// than the watch's bus answer. The first round therefore decides. When it has brought the
// library's bus answer, the library has its connection before the watch can report anything. When
// it has not, the watch may get ahead: the indicator is dropped before the next round (a dropped
// indicator's watch stays silent), and the owner makes a new one once the library has let go of the
// dropped one. While GIO's pool stays full, each first round goes that way: the icon comes once the
// pool has room. The owner gives the indicator its menu only once it has started: a dropped one
// then leaves no menu server behind (libdbusmenu's server outlives the indicator while its own
// request for the bus is under way, and would take the menu's path on the bus from the next one).
//
// Each of the library's requests holds a reference to the indicator, and before the host is
// reported the bus request is the only one: a toggle reference tells when the library lets go.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <libayatana-appindicator/app-indicator.h>

#include "base/error.h"
#include "shell/desktop/tray/nested_context.h"

namespace vantrel::shell::desktop {

class StatusIndicator {
public:
    // Letting go of an indicator drops it (see drop()).
    struct Drop {
        void operator()(StatusIndicator* indicator) const;
    };
    using Ptr = std::unique_ptr<StatusIndicator, Drop>;

    struct Events {
        // The library has its bus before the host can be reported: the owner gives the indicator
        // its title, menu and status now.
        std::function<void()> started;
        // The library's start of it could misfire: the owner drops it and makes another.
        std::function<void()> start_lost;
        // The indicator reached a tray host (true), or lost it or found none (false).
        std::function<void(bool reached)> host;
    };

    // An indicator of the application-status category named `id`, whose icon `icon_name` is a
    // file in `icon_folder` (no image when empty).
    static ErrorOr<Ptr> make(const std::string& id, const std::string& icon_name,
                             const std::filesystem::path& icon_folder, Events events);
    StatusIndicator(const StatusIndicator&) = delete;
    StatusIndicator& operator=(const StatusIndicator&) = delete;

    [[nodiscard]] AppIndicator* get() const { return indicator_; }
    [[nodiscard]] bool started() const { return started_; }

    // Ends the indicator: off the bus and the host at once, without another event. What the
    // library still holds of it finishes in its context; then it goes, and `gone` is called.
    static void drop(Ptr indicator, std::function<void()> gone);

private:
    explicit StatusIndicator(Events events);
    ~StatusIndicator();
    static void on_toggle(gpointer data, GObject* object, gboolean is_last_ref);
    void after_round();
    // The dropped indicator goes (main loop, outside a round of its context).
    void finish();

    Events events_;
    NestedContext context_;
    AppIndicator* indicator_ = nullptr;  // held by the toggle reference
    bool library_holds_ = false;         // the library holds references of its own
    bool bus_answered_ = false;          // the library has let go of it once: its bus request is in
    bool first_round_done_ = false;
    bool started_ = false;
    bool dropped_ = false;
    std::function<void()> gone_;
};

}  // namespace vantrel::shell::desktop
