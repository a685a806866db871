/*
 * Keeps two tables, one of menus and one of the copies now on show, tied together by the menu's
 * number. set_enabled, items and release go through check_owner first, so the lookup that follows
 * finds the menu. Dismissal only asks a shown copy to close: its entry stays until popup_closed
 * takes it out.
 */
#include "shell/menus/page_menus.h"

#include <algorithm>
#include <utility>

#include "shell/shell_texts.h"

namespace vantrel::shell::detail {

ErrorOr<std::uint64_t> PageMenus::create(const std::string& webview, std::vector<desktop::MenuItem> items) {
    TRY(desktop::check_menu_items(items));
    // The id is taken after the check, so refused items use up no number.
    const std::uint64_t id = next_menu_++;
    menus_.emplace(id, Menu{webview, std::move(items)});
    return id;
}

ErrorOr<void> PageMenus::check_owner(const std::string& webview, std::uint64_t menu) const {
    // Another page's menu is unknown to this one.
    const auto found = menus_.find(menu);
    if (found == menus_.end() || found->second.webview != webview) return make_error(texts::unknown_menu(menu));
    return {};
}

ErrorOr<void> PageMenus::set_enabled(const std::string& webview, std::uint64_t menu, std::string_view item,
                                     bool enabled) {
    TRY(check_owner(webview, menu));
    auto& items = menus_.at(menu).items;
    const auto entry =
        std::find_if(items.begin(), items.end(), [&](const desktop::MenuItem& i) { return !i.separator && i.id == item; });
    if (entry == items.end()) return make_error(texts::unknown_menu_item(item));
    entry->enabled = enabled;
    return {};
}

ErrorOr<std::vector<desktop::MenuItem>> PageMenus::items(const std::string& webview, std::uint64_t menu) const {
    TRY(check_owner(webview, menu));
    return menus_.at(menu).items;
}

ErrorOr<void> PageMenus::release(const std::string& webview, std::uint64_t menu) {
    TRY(check_owner(webview, menu));
    // The menu goes before its shown copies are dismissed, so a handler that runs during the
    // dismissal already finds it unknown.
    menus_.erase(menu);
    dismiss_where([&](const Popup& popup) { return popup.menu == menu; });
    return {};
}

std::uint64_t PageMenus::popup_opened(const std::string& webview, std::uint64_t menu, std::function<void()> dismiss) {
    const std::uint64_t id = next_popup_++;
    popups_.emplace(id, Popup{webview, menu, std::move(dismiss)});
    return id;
}

void PageMenus::popup_closed(std::uint64_t popup) { popups_.erase(popup); }

void PageMenus::dismiss_popups(const std::string& webview) {
    dismiss_where([&](const Popup& popup) { return popup.webview == webview; });
}

void PageMenus::forget_page(const std::string& webview) {
    std::erase_if(menus_, [&](const auto& entry) { return entry.second.webview == webview; });
    dismiss_popups(webview);
}

template <class Which>
void PageMenus::dismiss_where(Which which) {
    // Dismissing may run GTK's handlers, which must not find the list half walked.
    std::vector<std::function<void()>> dismissals;
    for (auto& [id, popup] : popups_) {
        // Taking the callback out leaves an empty one behind, so a second dismissal, say release
        // followed by forget_page, does not run it twice. The callbacks then run from the local
        // list, and popup_closed may erase entries meanwhile.
        if (which(popup) && popup.dismiss) dismissals.push_back(std::exchange(popup.dismiss, nullptr));
    }
    for (auto& dismiss : dismissals) dismiss();
}

}  // namespace vantrel::shell::detail
