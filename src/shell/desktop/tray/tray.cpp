#include "shell/desktop/tray/tray.h"

#include <unistd.h>

#include <utility>

#include <fmt/format.h>

#include "base/fs/atomic_write.h"
#include "shell/desktop/log_category.h"
#include "shell/desktop/instance/private_folder.h"
#include "shell/desktop/tray/status_indicator.h"

namespace vantrel::shell::desktop {

struct Tray::Native {
    std::weak_ptr<Tray> owner;
    StatusIndicator::Ptr indicator;
    GObjectPtr<GtkMenu> menu;
    TrayHost host = TrayHost::unknown;
    GDBusConnection* bus = nullptr;     // the session bus, once it has answered
    GCancellable* bus_request = nullptr;  // the request for it under way
    guint bus_retry = 0;                // the timer that asks for it again
    bool bus_missing_told = false;      // the missing bus is logged once

    // Everything GLib holds for the tray ends here, before the indicator goes.
    void stop() {
        if (bus_request != nullptr) {
            g_cancellable_cancel(bus_request);
            g_object_unref(bus_request);
            bus_request = nullptr;
        }
        if (bus_retry != 0) g_source_remove(std::exchange(bus_retry, 0));
        indicator.reset();
        if (bus != nullptr) g_object_unref(std::exchange(bus, nullptr));
    }
};

namespace {

// How often the session bus is asked for while there is none.
constexpr guint kBusRetryMs = 1000;

std::string icon_name_of(const std::filesystem::path& file) { return file.stem().string(); }

// The tray's indicator once it has started, else none: title, icon and menu wait for the start.
AppIndicator* started_indicator(const Tray::Native& native) {
    return native.indicator && native.indicator->started() ? native.indicator->get() : nullptr;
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
    make_indicator_on_main();
}

void Tray::make_indicator_on_main() {
    Native& native = *native_;
    std::filesystem::path icon_file;
    {
        std::lock_guard lock(mutex_);
        icon_file = icon_file_;
    }
    const std::string icon_name = icon_file.empty() ? std::string() : icon_name_of(icon_file);
    // The events come in rounds of the indicator's own context, on the main loop, while the tray
    // holds the indicator: dropping it ends them.
    StatusIndicator::Events events{
        .started =
            [&native] {
                if (auto tray = native.owner.lock()) tray->apply_all_on_main();
            },
        .start_lost =
            [&native] {
                if (auto tray = native.owner.lock()) tray->make_indicator_again_on_main();
            },
        .host =
            [&native](bool reached) {
                native.host = reached ? TrayHost::present : TrayHost::absent;
                if (reached)
                    log::info(kDesktopLog, "the tray host took the tray icon");
                else
                    log::info(kDesktopLog, "no tray host shows the tray icon; it appears once one starts");
            },
    };
    auto indicator = StatusIndicator::make(options_.id, icon_name, options_.icon_folder, std::move(events));
    if (!indicator) {
        log::error(kDesktopLog, "could not create the tray icon", {{"error", indicator.error().message}});
        return;
    }
    native.indicator = std::move(*indicator);
}

void Tray::apply_all_on_main() {
    AppIndicator* indicator = started_indicator(*native_);
    if (indicator == nullptr) return;
    // The menu first: the library names its item's path on the bus only once the item has a menu,
    // and announces a new title on the bus as soon as it has the bus, path or not (a GLib critical).
    if (native_->menu) app_indicator_set_menu(indicator, native_->menu.get());
    apply_title_on_main();
    apply_icon_on_main();
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
}

void Tray::make_indicator_again_on_main() {
    log::info(kDesktopLog, "the tray library could see the host before it had the bus; the tray icon is made again");
    // The new one comes once the library has let go of the old one.
    StatusIndicator::drop(std::move(native_->indicator), [weak = weak_from_this()] {
        if (auto tray = weak.lock(); tray && tray->native_) tray->make_indicator_on_main();
    });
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
    if (AppIndicator* indicator = started_indicator(*native_)) app_indicator_set_menu(indicator, menu.get());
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
    if (AppIndicator* indicator = started_indicator(*native_)) app_indicator_set_title(indicator, title.c_str());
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
    if (AppIndicator* indicator = started_indicator(*native_))
        app_indicator_set_icon_full(indicator, name.c_str(), title().c_str());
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
