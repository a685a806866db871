// The item model shared by the tray menu and the pages' pop-up menus.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/error.h"

namespace vantrel::shell::desktop {

struct MenuItem {
    std::string id;  // handed back when the item is chosen; unused for separators
    std::string text;
    bool enabled = true;
    bool separator = false;

    static MenuItem entry(std::string id, std::string text, bool enabled = true) {
        return MenuItem{std::move(id), std::move(text), enabled, false};
    }
    static MenuItem line() { return MenuItem{{}, {}, true, true}; }
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// Every item that is not a separator needs an id of its own (not empty, not used twice) and a
// text that is not empty.
ErrorOr<void> check_menu_items(std::span<const MenuItem> items);

}  // namespace vantrel::shell::desktop
