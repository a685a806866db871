#include "shell/desktop/tray/tray.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include <libayatana-appindicator/app-indicator.h>

#include <fmt/format.h>

#include "base/fs/atomic_write.h"
#include "shell/desktop/log_category.h"
#include "shell/desktop/instance/private_folder.h"

namespace vantrel::shell::desktop {

struct Tray::Native {
    std::weak_ptr<Tray> owner;
    AppIndicator* indicator = nullptr;
    GObjectPtr<GtkMenu> menu;
    TrayHost host = TrayHost::unknown;
    GDBusConnection* bus = nullptr;     // the session bus, once it has answered
    GCancellable* bus_request = nullptr;  // the request for it under way
    guint bus_retry = 0;                // the timer that asks for it again
    bool bus_missing_told = false;      // the missing bus is logged once
    guint host_watch = 0;               // the watch of the host's watcher name
    bool host_there = false;
    guint host_check = 0;               // the timer that checks the indicator has reached the host
    guint host_check_ms = 0;

    // Everything GLib holds for the tray ends here, before the indicator goes.
    void stop() {
        if (bus_request != nullptr) {
            g_cancellable_cancel(bus_request);
            g_object_unref(bus_request);
            bus_request = nullptr;
        }
        if (bus_retry != 0) g_source_remove(std::exchange(bus_retry, 0));
        if (host_check != 0) g_source_remove(std::exchange(host_check, 0));
        if (host_watch != 0) g_bus_unwatch_name(std::exchange(host_watch, 0));
        drop_indicator();
        if (bus != nullptr) g_object_unref(std::exchange(bus, nullptr));
    }

    // The indicator goes at once, off the bus, even where the library still holds a reference
    // to it (a proxy request that never came back). Its dispose thus runs twice: here, and again
    // on its last release. libayatana-appindicator 0.5.92 releases its menu server in dispose
    // without forgetting it, so the second run would release the freed server again: the server
    // is taken from the indicator first.
    void drop_indicator() {
        if (indicator == nullptr) return;
        g_signal_handlers_disconnect_by_data(indicator, this);
        g_object_set(indicator, "dbus-menu-server", nullptr, nullptr);
        g_object_run_dispose(G_OBJECT(indicator));
        g_object_unref(std::exchange(indicator, nullptr));
    }
};

namespace {

// The name of the tray host's watcher (the StatusNotifierItem protocol).
constexpr const char* kHostWatcher = "org.kde.StatusNotifierWatcher";
// How often the session bus is asked for while there is none.
constexpr guint kBusRetryMs = 1000;
// How long an indicator may take to reach a host that is there before it is made anew, at first;
// the wait doubles each time up to the last.
constexpr guint kHostReachFirstMs = 2000;
constexpr guint kHostReachLastMs = 32000;

void on_connection_changed(AppIndicator*, gboolean connected, gpointer data) {
    auto* native = static_cast<Tray::Native*>(data);
    native->host = connected != FALSE ? TrayHost::present : TrayHost::absent;
    if (connected)
        log::info(kDesktopLog, "the tray host took the tray icon");
    else
        log::info(kDesktopLog, "no tray host shows the tray icon; it appears once one starts");
}

std::string icon_name_of(const std::filesystem::path& file) { return file.stem().string(); }

bool indicator_connected(AppIndicator* indicator) {
    gboolean connected = FALSE;
    g_object_get(indicator, "connected", &connected, nullptr);
    return connected != FALSE;
}

}  // namespace

Tray::Tray(TrayOptions options, OnMenuItem on_item, std::shared_ptr<MainThread> main)
    : options_(std::move(options)), on_item_(std::move(on_item)), main_(std::move(main)) {}

ErrorOr<std::shared_ptr<Tray>> Tray::create(TrayOptions options, std::vector<MenuItem> items, OnMenuItem on_item,
                                            std::shared_ptr<MainThread> main) {
    TRY(check_menu_items(items));
    if (options.icon_folder.empty()) options.icon_folder = TRY(private_folder(options.id));
    auto png = std::move(options.icon_png);
    std::shared_ptr<Tray> tray(new Tray(std::move(options), std::move(on_item), std::move(main)));
    tray->items_ = std::move(items);
    tray->title_ = tray->options_.title;
    if (!png.empty()) tray->icon_file_ = TRY(tray->write_icon(png));

    auto native = std::make_unique<Native>();
    native->owner = tray;
    tray->native_ = std::move(native);
    tray->apply_items_on_main();
    tray->request_bus_on_main();
    return tray;
}

void Tray::request_bus_on_main() {
    native_->bus_request = g_cancellable_new();
    // The callback comes even when the request is cancelled: it holds the tray weakly.
    auto* owner = new std::weak_ptr<Tray>(weak_from_this());
    g_bus_get(
        G_BUS_TYPE_SESSION, native_->bus_request,
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::weak_ptr<Tray>> owner(static_cast<std::weak_ptr<Tray>*>(data));
            GError* error = nullptr;
            GDBusConnection* bus = g_bus_get_finish(result, &error);
            auto tray = owner->lock();
            if (!tray || !tray->native_ || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                if (bus != nullptr) g_object_unref(bus);
                if (error != nullptr) g_error_free(error);
                return;
            }
            tray->on_bus_on_main(bus, error);
            if (error != nullptr) g_error_free(error);
        },
        owner);
}

void Tray::on_bus_on_main(GDBusConnection* bus, GError* error) {
    Native& native = *native_;
    g_clear_object(&native.bus_request);
    if (bus == nullptr) {
        native.host = TrayHost::absent;
        if (!native.bus_missing_told)
            log::info(kDesktopLog, "no session bus for the tray icon; it appears once there is one",
                      {{"error", error != nullptr ? error->message : "unknown"}});
        native.bus_missing_told = true;
        native.bus_retry = g_timeout_add(
            kBusRetryMs,
            [](gpointer data) {
                auto* native = static_cast<Native*>(data);
                native->bus_retry = 0;
                if (auto tray = native->owner.lock()) tray->request_bus_on_main();
                return G_SOURCE_REMOVE;
            },
            &native);
        return;
    }
    if (native.bus_missing_told) log::info(kDesktopLog, "the session bus is there: the tray icon is shown");
    native.bus = bus;
    // The indicator comes first: the host's watch may report the host at once.
    make_indicator_on_main();
    native.host_watch = g_bus_watch_name_on_connection(
        bus, kHostWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
            if (auto tray = static_cast<Native*>(data)->owner.lock()) tray->on_host_on_main(true);
        },
        [](GDBusConnection*, const gchar*, gpointer data) {
            if (auto tray = static_cast<Native*>(data)->owner.lock()) tray->on_host_on_main(false);
        },
        &native, nullptr);
}

void Tray::make_indicator_on_main() {
    Native& native = *native_;
    std::filesystem::path icon_file;
    {
        std::lock_guard lock(mutex_);
        icon_file = icon_file_;
    }
    const std::string icon_name = icon_file.empty() ? std::string() : icon_name_of(icon_file);
    native.indicator = app_indicator_new_with_path(options_.id.c_str(), icon_name.c_str(),
                                                   APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                   options_.icon_folder.c_str());
    if (native.indicator == nullptr) {
        log::error(kDesktopLog, "could not create the tray icon");
        return;
    }
    g_signal_connect(native.indicator, APP_INDICATOR_SIGNAL_CONNECTION_CHANGED, G_CALLBACK(on_connection_changed),
                     &native);
    apply_title_on_main();
    if (native.menu) app_indicator_set_menu(native.indicator, native.menu.get());
    app_indicator_set_status(native.indicator, APP_INDICATOR_STATUS_ACTIVE);
}

void Tray::on_host_on_main(bool present) {
    Native& native = *native_;
    native.host_there = present;
    if (!present) {
        if (native.host_check != 0) g_source_remove(std::exchange(native.host_check, 0));
        native.host = TrayHost::absent;
        return;
    }
    if (native.host_check == 0) schedule_host_check(native, kHostReachFirstMs);
}

void Tray::schedule_host_check(Native& native, guint delay_ms) {
    native.host_check_ms = delay_ms;
    native.host_check = g_timeout_add(
        delay_ms,
        [](gpointer data) {
            auto* native = static_cast<Native*>(data);
            native->host_check = 0;
            auto tray = native->owner.lock();
            if (tray && tray->check_host_reached_on_main())
                schedule_host_check(*native, std::min(native->host_check_ms * 2, kHostReachLastMs));
            return G_SOURCE_REMOVE;
        },
        &native);
}

bool Tray::check_host_reached_on_main() {
    Native& native = *native_;
    if (!native.host_there || native.bus == nullptr) return false;
    if (native.indicator != nullptr && indicator_connected(native.indicator)) return false;
    log::info(kDesktopLog, "the tray icon has not reached the tray host; it is made again");
    native.drop_indicator();
    make_indicator_on_main();
    return true;
}

Tray::~Tray() {
    if (native_) {
        // GTK objects go on the main loop, whichever thread lets go of the tray last.
        auto* native = native_.release();
        main_->dispose([native] {
            native->stop();
            delete native;
        });
    }
    std::error_code ec;
    for (const auto& file : old_icon_files_) std::filesystem::remove(file, ec);
    if (!icon_file_.empty()) std::filesystem::remove(icon_file_, ec);
}

ErrorOr<std::filesystem::path> Tray::write_icon(const std::vector<std::uint8_t>& png) {
    // A new name for every image: hosts cache icons by name.
    const auto file = options_.icon_folder / fmt::format("{}-tray-{}-{}.png", options_.id, ::getpid(), ++icon_serial_);
    TRY(fs::write_file_atomically(
        file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), {.mode = 0600}));
    return file;
}

ErrorOr<void> Tray::set_items(std::vector<MenuItem> items) {
    TRY(check_menu_items(items));
    {
        std::lock_guard lock(mutex_);
        items_ = std::move(items);
    }
    std::weak_ptr<Tray> weak = weak_from_this();
    main_->invoke([weak] {
        if (auto tray = weak.lock()) tray->apply_items_on_main();
    });
    return {};
}

ErrorOr<void> Tray::set_title(std::string title) {
    // The indicator takes a C string: a NUL would cut the tooltip short without a word.
    if (title.find('\0') != std::string::npos)
        return make_error("could not set the tray icon's tooltip: it contains a NUL character");
    {
        std::lock_guard lock(mutex_);
        title_ = std::move(title);
    }
    std::weak_ptr<Tray> weak = weak_from_this();
    const bool posted = main_->invoke([weak] {
        if (auto tray = weak.lock()) tray->apply_title_on_main();
    });
    if (!posted) return make_error("could not set the tray icon's tooltip: the main loop has ended");
    return {};
}

ErrorOr<void> Tray::set_icon(std::vector<std::uint8_t> png) {
    {
        // Posting may run the change at once on the main loop's thread: the lock ends first.
        std::lock_guard lock(mutex_);
        std::filesystem::path file;
        if (!png.empty()) file = TRY(write_icon(png));
        if (!icon_file_.empty()) old_icon_files_.push_back(icon_file_);
        icon_file_ = std::move(file);
    }
    std::weak_ptr<Tray> weak = weak_from_this();
    main_->invoke([weak] {
        if (auto tray = weak.lock()) tray->apply_icon_on_main();
    });
    return {};
}

void Tray::apply_items_on_main() {
    std::vector<MenuItem> items;
    {
        std::lock_guard lock(mutex_);
        items = items_;
    }
    auto menu = build_gtk_menu(items, item_callback());
    if (native_->indicator != nullptr) app_indicator_set_menu(native_->indicator, menu.get());
    native_->menu = std::move(menu);
}

OnMenuItem Tray::item_callback() {
    // A weak reference: a menu can outlive a tray for a moment.
    std::weak_ptr<Tray> weak = weak_from_this();
    return [weak](const std::string& id) {
        if (auto tray = weak.lock(); tray && tray->on_item_) tray->on_item_(id);
    };
}

void Tray::apply_title_on_main() {
    std::string title;
    {
        std::lock_guard lock(mutex_);
        title = title_;
    }
    if (native_->indicator != nullptr) app_indicator_set_title(native_->indicator, title.c_str());
}

void Tray::apply_icon_on_main() {
    std::filesystem::path file;
    std::vector<std::filesystem::path> old_files;
    {
        std::lock_guard lock(mutex_);
        file = icon_file_;
        old_files = std::exchange(old_icon_files_, {});
    }
    const std::string name = file.empty() ? std::string() : icon_name_of(file);
    if (native_->indicator != nullptr) app_indicator_set_icon_full(native_->indicator, name.c_str(), title().c_str());
    std::error_code ec;
    for (const auto& old : old_files) std::filesystem::remove(old, ec);
}

std::vector<MenuItem> Tray::items() const {
    std::lock_guard lock(mutex_);
    return items_;
}

std::string Tray::title() const {
    std::lock_guard lock(mutex_);
    return title_;
}

TrayHost Tray::host() const { return native_ ? native_->host : TrayHost::unknown; }

std::filesystem::path Tray::icon_file() const {
    std::lock_guard lock(mutex_);
    return icon_file_;
}

GtkMenu* Tray::menu() const { return native_ ? native_->menu.get() : nullptr; }

}  // namespace vantrel::shell::desktop
