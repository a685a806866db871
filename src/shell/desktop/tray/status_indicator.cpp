#include "shell/desktop/tray/status_indicator.h"

#include <utility>

namespace vantrel::shell::desktop {

namespace {

void on_connection_changed(AppIndicator*, gboolean connected, gpointer data) {
    // A copy: the callback may drop the indicator, and its events with it.
    auto host = static_cast<StatusIndicator::Events*>(data)->host;
    if (host) host(connected != FALSE);
}

}  // namespace

StatusIndicator::StatusIndicator(Events events)
    : events_(std::move(events)), context_([this] { after_round(); }) {}

StatusIndicator::~StatusIndicator() {
    // The last reference: the indicator is finalized here, outside its context's rounds.
    if (indicator_ != nullptr) g_object_remove_toggle_ref(G_OBJECT(indicator_), on_toggle, this);
}

void StatusIndicator::Drop::operator()(StatusIndicator* indicator) const { drop(Ptr(indicator), {}); }

ErrorOr<StatusIndicator::Ptr> StatusIndicator::make(const std::string& id, const std::string& icon_name,
                                                    const std::filesystem::path& icon_folder, Events events) {
    Ptr made(new StatusIndicator(std::move(events)));
    AppIndicator* indicator = made->context_.started_here([&] {
        return app_indicator_new_with_path(id.c_str(), icon_name.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                           icon_folder.c_str());
    });
    if (indicator == nullptr) return make_error("could not create the tray icon");
    made->indicator_ = indicator;
    // The toggle reference replaces the plain one; should the library hold none, it says so at once.
    made->library_holds_ = true;
    g_object_add_toggle_ref(G_OBJECT(indicator), on_toggle, made.get());
    g_object_unref(indicator);
    g_signal_connect(indicator, APP_INDICATOR_SIGNAL_CONNECTION_CHANGED, G_CALLBACK(on_connection_changed),
                     &made->events_);
    return made;
}

void StatusIndicator::on_toggle(gpointer data, GObject*, gboolean is_last_ref) {
    auto* self = static_cast<StatusIndicator*>(data);
    self->library_holds_ = is_last_ref == FALSE;
    if (is_last_ref != FALSE) self->bus_answered_ = true;
}

void StatusIndicator::after_round() {
    if (!first_round_done_ && !dropped_) {
        first_round_done_ = true;
        started_ = bus_answered_;
        // A copy: the owner may drop this indicator, and its events with it.
        auto event = started_ ? events_.started : events_.start_lost;
        if (event) event();
    }
    if (dropped_ && !library_holds_) finish();
}

void StatusIndicator::drop(Ptr indicator, std::function<void()> gone) {
    StatusIndicator* self = indicator.release();
    if (self == nullptr) return;
    self->dropped_ = true;
    self->gone_ = std::move(gone);
    if (AppIndicator* native = self->indicator_) {
        g_signal_handlers_disconnect_by_data(native, &self->events_);
        // Off the bus at once, even while the library still holds a reference to it: its dispose
        // then runs twice, here and on the last release. libayatana-appindicator 0.5.92 releases
        // its menu server in dispose without forgetting it, so the second run would release the
        // freed server again: the server is taken from the indicator first.
        g_object_set(native, "dbus-menu-server", nullptr, nullptr);
        g_object_run_dispose(G_OBJECT(native));
    }
    self->events_ = {};
    // It goes after a round of its context: the next one, or one of its own.
    if (!self->library_holds_) self->context_.wake();
}

void StatusIndicator::finish() {
    auto gone = std::move(gone_);
    delete this;
    if (gone) gone();
}

}  // namespace vantrel::shell::desktop
