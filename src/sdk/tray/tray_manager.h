// The tray icon vantrel shows while it runs, and the applications' part of its menu: "Show",
// one submenu per application that contributes items (in ascending byte order of application
// id), "Quit".
//
// An update changes only what differs: items whose ids stay keep their menu items (moved when
// the order changes, their text, enabled flag and icon set only when changed). Every item made
// gets the menu id "vantrel.tray.application.<n>" with a number that only grows during the run,
// across applications, so a menu id is never handed out twice.
//
// Locks: an update holds the state lock throughout, so updates run one after the other, and
// takes the item-id lock (after it) only to add or drop ids, never while the main loop works for
// it. The main loop's menu handler takes only the item-id lock, so it never waits for an update.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "sdk/tray/tray_items.h"
#include "shell/desktop/menus/menu_editor.h"

namespace vantrel::sdk::tray {

// Whose item a menu id stands for.
struct ApplicationItemRef {
    std::string application_id;
    std::string item_id;
    friend bool operator==(const ApplicationItemRef&, const ApplicationItemRef&) = default;
};

// One for the program, kept until exit.
class TrayManager {
public:
    // `menu` is the tray's menu, which holds "Show" and "Quit" (and is kept alive here).
    explicit TrayManager(std::shared_ptr<shell::desktop::MenuEditor> menu) : menu_(std::move(menu)) {}

    // Replaces the application's whole list; an empty list takes its submenu away (the display
    // name is then not used). Blocks while the main loop changes the menu: call it from the
    // blocking pool, never from the main loop.
    ErrorOr<void> set_application_items(std::string_view application_id, std::string_view display_name,
                                        std::vector<ApplicationTrayItem> items);

    // The application item a menu id stands for; nothing for ids of other items. Any thread;
    // never waits for an update.
    [[nodiscard]] std::optional<ApplicationItemRef> application_item(std::string_view menu_id) const;

private:
    using NodePtr = shell::desktop::MenuEditor::NodePtr;

    struct TrayItemEntry {
        ApplicationTrayItem item;  // the label trimmed
        std::string menu_id;
        NodePtr menu_item;
    };
    struct ApplicationTrayEntry {
        std::string display_name;  // the submenu's text
        NodePtr submenu;
        std::vector<TrayItemEntry> items;  // in the submenu's order
    };
    struct TrayMenuState {
        std::map<std::string, ApplicationTrayEntry> applications;  // ascending byte order
        std::uint64_t next_item_number = 1;
    };

    ErrorOr<void> remove_application(TrayMenuState& state, std::string_view application_id);
    ErrorOr<ApplicationTrayEntry*> find_or_add_application(TrayMenuState& state, std::string_view application_id,
                                                           std::string_view display_name);
    // Drops the entry's items whose ids the new list does not hold.
    ErrorOr<void> prune(ApplicationTrayEntry& entry, const std::vector<ApplicationTrayItem>& items);
    // Puts the new list's item at `position`: the kept item moved there and changed where it
    // differs, or a new menu item.
    ErrorOr<void> place(TrayMenuState& state, std::string_view application_id, ApplicationTrayEntry& entry,
                        std::size_t position, ApplicationTrayItem item);
    void forget_menu_ids(const std::vector<std::string>& menu_ids);

    std::shared_ptr<shell::desktop::MenuEditor> menu_;
    std::mutex state_mutex_;
    TrayMenuState state_;  // under state_mutex_
    mutable std::mutex item_ids_mutex_;
    std::map<std::string, ApplicationItemRef, std::less<>> item_ids_;  // under item_ids_mutex_
};

}  // namespace vantrel::sdk::tray
