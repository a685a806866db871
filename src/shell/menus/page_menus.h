// The pop-up menus that pages make: each belongs to the page in the webview that made it, which
// alone can change, show or release it; the page's end (a new page, or the webview's end)
// releases its menus and dismisses those it shows. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "shell/desktop/menus/menu_items.h"

namespace vantrel::shell::detail {

class PageMenus {
public:
    PageMenus() = default;
    PageMenus(const PageMenus&) = delete;
    PageMenus& operator=(const PageMenus&) = delete;

    // A menu of the page in `webview`; its id is never given to another menu. Refuses items
    // that do not pass check_menu_items.
    ErrorOr<std::uint64_t> create(const std::string& webview, std::vector<desktop::MenuItem> items);
    ErrorOr<void> set_enabled(const std::string& webview, std::uint64_t menu, std::string_view item, bool enabled);
    // The menu's items as they stand now.
    ErrorOr<std::vector<desktop::MenuItem>> items(const std::string& webview, std::uint64_t menu) const;
    // Releases the menu and dismisses it where it is shown.
    ErrorOr<void> release(const std::string& webview, std::uint64_t menu);

    // A shown copy of the page's menu: `dismiss` closes it. The returned number names it to
    // popup_closed, which the shown menu calls once it has closed, however that came about.
    std::uint64_t popup_opened(const std::string& webview, std::uint64_t menu, std::function<void()> dismiss);
    void popup_closed(std::uint64_t popup);
    // Dismisses every menu that the page shows.
    void dismiss_popups(const std::string& webview);

    // The page in `webview` is gone: its menus are released and those it shows dismissed.
    void forget_page(const std::string& webview);

private:
    struct Menu {
        std::string webview;
        std::vector<desktop::MenuItem> items;
    };
    struct Popup {
        std::string webview;
        std::uint64_t menu = 0;
        std::function<void()> dismiss;
    };

    // Fails with "unknown menu: {id}" unless the page in `webview` made the menu.
    ErrorOr<void> check_owner(const std::string& webview, std::uint64_t menu) const;
    // Dismisses the shown menus that `which` selects; each closes later, on its own.
    template <class Which>
    void dismiss_where(Which which);

    std::map<std::uint64_t, Menu> menus_;
    std::map<std::uint64_t, Popup> popups_;
    std::uint64_t next_menu_ = 1;
    std::uint64_t next_popup_ = 1;
};

}  // namespace vantrel::shell::detail
