/*
 * Shows a tray icon with a menu through an app indicator, and lets other threads change it. The
 * setters store the new value under the mutex and post a step to the main loop; that step copies
 * the latest value under the lock, lets go of it, and only then calls the indicator. Two quick
 * title changes "A" and "B" may thus both apply "B". Icons travel as files in a folder, and the
 * indicator is given their name. Choices in the menu come back through item_callback.
 */
#include "shell/desktop/tray.h"

#include <unistd.h>

#include <libayatana-appindicator/app-indicator.h>

#include <fmt/format.h>

#include "base/fs/atomic_write.h"
#include "shell/desktop/log_category.h"
#include "shell/desktop/private_folder.h"

namespace vantrel::shell::desktop {

// The GTK side of the tray, kept apart so that the destructor can hand it to the main loop as one
// piece.
struct Tray::Native {
    AppIndicator* indicator = nullptr;
    GObjectPtr<GtkMenu> menu;
    TrayHost host = TrayHost::unknown;
};

namespace {

void on_connection_changed(AppIndicator*, gboolean connected, gpointer data) {
    auto* native = static_cast<Tray::Native*>(data);
    native->host = connected != FALSE ? TrayHost::present : TrayHost::absent;
    if (connected)
        log::info(kDesktopLog, "the tray host took the tray icon");
    else
        log::info(kDesktopLog, "no tray host shows the tray icon; it appears once one starts");
}

// The indicator looks icons up by name in its folder, so the extension goes: "app-tray-42-1.png"
// becomes "app-tray-42-1".
std::string icon_name_of(const std::filesystem::path& file) { return file.stem().string(); }

}  // namespace

Tray::Tray(TrayOptions options, OnMenuItem on_item, std::shared_ptr<MainThread> main)
    : options_(std::move(options)), on_item_(std::move(on_item)), main_(std::move(main)) {}

ErrorOr<std::shared_ptr<Tray>> Tray::create(TrayOptions options, std::vector<MenuItem> items, OnMenuItem on_item,
                                            std::shared_ptr<MainThread> main) {
    TRY(check_menu_items(items));
    if (options.icon_folder.empty()) options.icon_folder = TRY(private_folder(options.id));
    auto png = std::move(options.icon_png);
    // The shared pointer has to exist before the menu is built, since item_callback takes a weak
    // reference through weak_from_this.
    std::shared_ptr<Tray> tray(new Tray(std::move(options), std::move(on_item), std::move(main)));
    tray->items_ = std::move(items);
    tray->title_ = tray->options_.title;
    // No lock is needed yet: no other thread knows the tray. If a later step fails, the tray's
    // destructor removes this file again.
    if (!png.empty()) tray->icon_file_ = TRY(tray->write_icon(png));

    auto native = std::make_unique<Native>();
    const std::string icon_name = tray->icon_file_.empty() ? std::string() : icon_name_of(tray->icon_file_);
    native->indicator = app_indicator_new_with_path(tray->options_.id.c_str(), icon_name.c_str(),
                                                    APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                    tray->options_.icon_folder.c_str());
    if (native->indicator == nullptr) return make_error("could not create the tray icon");
    // The handler keeps the bare Native pointer. Moving the unique_ptr into the tray leaves the
    // object at the same address, so the pointer stays valid until the destructor disconnects it.
    g_signal_connect(native->indicator, APP_INDICATOR_SIGNAL_CONNECTION_CHANGED, G_CALLBACK(on_connection_changed),
                     native.get());
    tray->native_ = std::move(native);
    tray->apply_title_on_main();
    tray->apply_items_on_main();
    // The indicator becomes active only after it has its title and menu.
    app_indicator_set_status(tray->native_->indicator, APP_INDICATOR_STATUS_ACTIVE);
    return tray;
}

Tray::~Tray() {
    if (native_) {
        // GTK objects go on the main loop, whichever thread lets go of the tray last.
        auto* native = native_.release();
        // Captures only the Native, because the tray itself may be gone when this runs.
        main_->dispose([native] {
            if (native->indicator != nullptr) {
                // Disconnected before the delete: if something else still held the indicator, a
                // later signal would reach freed memory.
                g_signal_handlers_disconnect_by_data(native->indicator, native);
                g_object_unref(native->indicator);
            }
            delete native;
        });
    }
    std::error_code ec;
    // With an error code, remove does not throw, so a file that is already missing does no harm
    // here.
    for (const auto& file : old_icon_files_) std::filesystem::remove(file, ec);
    if (!icon_file_.empty()) std::filesystem::remove(icon_file_, ec);
}

ErrorOr<std::filesystem::path> Tray::write_icon(const std::vector<std::uint8_t>& png) {
    // A new name for every image: hosts cache icons by name.
    const auto file = options_.icon_folder / fmt::format("{}-tray-{}-{}.png", options_.id, ::getpid(), ++icon_serial_);
    // The atomic write means a host never reads a half-written image, and mode 0600 leaves the
    // file to this user.
    TRY(fs::write_file_atomically(
        file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), {.mode = 0600}));
    return file;
}

ErrorOr<void> Tray::set_items(std::vector<MenuItem> items) {
    // Checked on the caller's thread, so bad items are refused at once and the menu shown stays as
    // it is.
    TRY(check_menu_items(items));
    {
        std::lock_guard lock(mutex_);
        items_ = std::move(items);
    }
    // A weak reference keeps a waiting change from prolonging the tray's life; if the tray has
    // gone by then, the step does nothing.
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
        // If the write fails, this returns before any state changes and the present icon stays. An
        // empty image leaves the path empty, which later sets an empty icon name. The lock also
        // covers the serial number that write_icon raises.
        if (!png.empty()) file = TRY(write_icon(png));
        // The old file may still be on show, so it is only noted here and removed once the
        // indicator has the new name.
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
    // The menu is built anew from a copy of the items, with the lock released, so GTK code never
    // runs while it is held.
    auto menu = build_gtk_menu(items, item_callback());
    // The indicator switches to the new menu first; the next line then drops the tray's reference
    // to the old one.
    app_indicator_set_menu(native_->indicator, menu.get());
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
    app_indicator_set_title(native_->indicator, title.c_str());
}

void Tray::apply_icon_on_main() {
    std::filesystem::path file;
    std::vector<std::filesystem::path> old_files;
    {
        std::lock_guard lock(mutex_);
        file = icon_file_;
        // Taking the whole list also covers several icon changes made before this step runs: each
        // replaced file is removed once, and the current one is not in the list.
        old_files = std::exchange(old_icon_files_, {});
    }
    const std::string name = file.empty() ? std::string() : icon_name_of(file);
    // title() takes the mutex itself, and it is not recursive, so the block above has to end
    // first. The title serves as the icon's description.
    app_indicator_set_icon_full(native_->indicator, name.c_str(), title().c_str());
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

// The pointer is borrowed: the next apply_items_on_main replaces the menu and drops the tray's
// reference to this one.
GtkMenu* Tray::menu() const { return native_ ? native_->menu.get() : nullptr; }

}  // namespace vantrel::shell::desktop
