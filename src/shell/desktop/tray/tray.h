// The status-area tray icon (libayatana-appindicator3) with its menu. The image is written as a
// PNG file to the private folder under $XDG_RUNTIME_DIR, where the tray host reads it. A desktop
// without a tray host is no error: it is logged, and the icon appears if a host comes later.
//
// Without a session bus (none, or not there yet) no indicator is made: the bus is asked for again
// every second, and the indicator is made once it answers. The indicator itself follows the host:
// it registers with each host that comes. Its start is guarded against the library's race between
// its name watch and its own bus request (status_indicator.h): an indicator whose start could
// misfire is dropped and made again, once the library has let go of the dropped one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "shell/desktop/menus/gtk_menu.h"
#include "shell/desktop/menus/menu_editor.h"
#include "shell/desktop/menus/menu_items.h"
#include "shell/main_thread.h"

namespace vantrel::shell::desktop {

struct TrayOptions {
    std::string id;                      // the indicator's id: the program's name, unique per program
    std::string title;                   // shown by the host as the icon's tooltip
    std::vector<std::uint8_t> icon_png;  // empty: no image
    std::filesystem::path icon_folder;   // empty: the private folder of the program named `id`
};

enum class TrayHost {
    unknown,  // not reported yet
    present,  // a host shows the icon
    absent,   // no host (the icon appears once one comes)
};

// Its menu is edited in two ways: `set_items` replaces the whole menu by a list of items (what
// the editor put into the top menu goes with it); the MenuEditor steps change the menu in place.
// Entries the editor makes call `on_item` as the items of the list do.
class Tray : public MenuEditor, public std::enable_shared_from_this<Tray> {
public:
    // Main loop only: builds the indicator and its menu and shows it. `on_item` is called on the
    // main loop with the id of each chosen item. Changes from other threads reach the main loop
    // through `main`, and end with it.
    static ErrorOr<std::shared_ptr<Tray>> create(TrayOptions options, std::vector<MenuItem> items, OnMenuItem on_item,
                                                 std::shared_ptr<MainThread> main);
    ~Tray() override;
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // Any thread. Checked at once; the menu is rebuilt on the main loop.
    ErrorOr<void> set_items(std::vector<MenuItem> items);
    // Any thread. Fails on a title that holds a NUL character, and once the main loop has
    // ended; the indicator takes the title on the main loop.
    ErrorOr<void> set_title(std::string title);
    // Any thread. The file is written at once; the indicator switches to it on the main loop.
    ErrorOr<void> set_icon(std::vector<std::uint8_t> png);

    // The latest items and title given (any thread).
    [[nodiscard]] std::vector<MenuItem> items() const;
    [[nodiscard]] std::string title() const;
    // Whether a tray host has taken the icon, as last reported (main loop).
    [[nodiscard]] TrayHost host() const;
    // The current icon file, empty without image (any thread).
    [[nodiscard]] std::filesystem::path icon_file() const;
    // The menu shown now (main loop); for tests and diagnostics.
    [[nodiscard]] GtkMenu* menu() const;

    // MenuEditor, from any thread: on the main loop each step runs at once, elsewhere the caller
    // waits for the main loop to run it.
    ErrorOr<NodePtr> create_submenu(std::string text, bool enabled) override;
    ErrorOr<NodePtr> create_entry(IconMenuEntry entry) override;
    ErrorOr<void> insert(const Node* parent, const Node& node, std::size_t position) override;
    ErrorOr<void> remove(const Node* parent, const Node& node) override;
    ErrorOr<void> set_text(const Node& node, std::string text) override;
    ErrorOr<void> set_enabled(const Node& node, bool enabled) override;
    ErrorOr<void> set_icon(const Node& node, std::optional<RgbaIcon> icon) override;

    struct Native;

private:
    Tray(TrayOptions options, OnMenuItem on_item, std::shared_ptr<MainThread> main);
    ErrorOr<std::filesystem::path> write_icon(const std::vector<std::uint8_t>& png);
    void apply_items_on_main();
    // The indicator, made on the session bus once the tray has it (main loop).
    void make_indicator_on_main();
    // The tray's current title, icon and menu go to the indicator that has just started.
    void apply_all_on_main();
    // Drops the indicator whose start could misfire; a new one follows once it is gone.
    void make_indicator_again_on_main();
    // Asks for the session bus; on an answer, makes the indicator.
    void request_bus_on_main();
    void on_bus_on_main(GDBusConnection* bus, GError* error);
    void apply_title_on_main();
    void apply_icon_on_main();
    // Calls on_item_ while the tray lives (menus can outlive it for a moment).
    OnMenuItem item_callback();
    // The widget of one of this tray's nodes (main loop).
    ErrorOr<GtkWidget*> widget_of(const Node& node) const;
    // The menu shell a node goes into: the top menu, or a submenu's (main loop).
    ErrorOr<GtkMenuShell*> shell_of(const Node* parent) const;

    TrayOptions options_;
    OnMenuItem on_item_;
    std::shared_ptr<MainThread> main_;
    mutable std::mutex mutex_;  // guards the model below
    std::vector<MenuItem> items_;
    std::string title_;
    std::filesystem::path icon_file_;
    std::vector<std::filesystem::path> old_icon_files_;
    unsigned icon_serial_ = 0;
    std::unique_ptr<Native> native_;  // main loop only
};

// The tray image the way the program shows it: every pixel made white, keeping its alpha. PNG in,
// PNG out.
ErrorOr<std::vector<std::uint8_t>> whitened_png(const std::vector<std::uint8_t>& png);

}  // namespace vantrel::shell::desktop
