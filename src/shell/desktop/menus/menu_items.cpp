/*
 * Checks a menu's items before they are shown, stopping at the first one that breaks a rule.
 */
#include "shell/desktop/menus/menu_items.h"

#include <set>
#include <string_view>

#include <fmt/format.h>

namespace vantrel::shell::desktop {

ErrorOr<void> check_menu_items(std::span<const MenuItem> items) {
    // The views point into the caller's items, which stay in place during the call.
    std::set<std::string_view> ids;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        if (item.separator) continue;
        if (item.id.empty()) return make_error(fmt::format("menu item {} has no id", i));
        if (item.text.empty()) return make_error(fmt::format("menu item {} has no text", item.id));
        // insert reports false for an id already seen: with "open", "quit", "open", the third item
        // is refused.
        if (!ids.insert(item.id).second) return make_error(fmt::format("menu item id {} is used twice", item.id));
    }
    return {};
}

}  // namespace vantrel::shell::desktop
