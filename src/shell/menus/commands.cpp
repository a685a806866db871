// The pages' pop-up menus, each on the calling page's own menus:
//   "menu|new" {items: [{id, text, enabled (default true)}]}   the new menu's id
//   "menu|set_enabled" {menuId, itemId, enabled}                null
//   "menu|popup" {menuId, x, y}                                 the chosen item's id, or null when
//       the menu was dismissed; answered once the menu has closed. (x, y) is a point of the page
//       in logical pixels. A page shows one menu at a time: a menu it still shows is dismissed.
//   "resources|close" {rid}                                     releases the menu of that id
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/call_arguments.h"
#include "base/json/record.h"
#include "base/json/value.h"
#include "shell/bridge/commands.h"
#include "shell/menus/page_menus.h"
#include "shell/shell_texts.h"

namespace vantrel::shell::detail {
namespace {

// An item as a page describes it.
struct PageMenuItem {
    std::string id;
    std::string text;
    bool enabled = true;
};

struct NewMenu {
    std::vector<PageMenuItem> items;
};

struct SetEnabled {
    std::uint64_t menu_id = 0;
    std::string item_id;
    bool enabled = false;
};

struct Popup {
    std::uint64_t menu_id = 0;
    double x = 0;
    double y = 0;
};

struct Release {
    std::uint64_t rid = 0;
};

}  // namespace
}  // namespace vantrel::shell::detail

template <>
struct vantrel::json::Record<vantrel::shell::detail::PageMenuItem> {
    using T = vantrel::shell::detail::PageMenuItem;
    static constexpr std::string_view name = "MenuItem";
    static constexpr auto fields =
        std::make_tuple(required("id", &T::id), required("text", &T::text), defaulted("enabled", &T::enabled, true));
};

template <>
struct vantrel::json::Arguments<vantrel::shell::detail::NewMenu> {
    static constexpr auto fields = std::make_tuple(required("items", &vantrel::shell::detail::NewMenu::items));
};

template <>
struct vantrel::json::Arguments<vantrel::shell::detail::SetEnabled> {
    using Args = vantrel::shell::detail::SetEnabled;
    static constexpr auto fields = std::make_tuple(required("menuId", &Args::menu_id), required("itemId", &Args::item_id),
                                                   required("enabled", &Args::enabled));
};

template <>
struct vantrel::json::Arguments<vantrel::shell::detail::Popup> {
    using Args = vantrel::shell::detail::Popup;
    static constexpr auto fields =
        std::make_tuple(required("menuId", &Args::menu_id), required("x", &Args::x), required("y", &Args::y));
};

template <>
struct vantrel::json::Arguments<vantrel::shell::detail::Release> {
    static constexpr auto fields = std::make_tuple(required("rid", &vantrel::shell::detail::Release::rid));
};

namespace vantrel::shell::detail {
namespace {

// A page's point, in whole pixels: the pixel that holds it, within what a screen can be.
int pixel(double coordinate) {
    constexpr double limit = 1 << 24;
    return static_cast<int>(std::floor(std::clamp(coordinate, -limit, limit)));
}

dispatch::Reply create(const dispatch::CommandCall& call, NewMenu args) {
    const auto menus = TRY(call.service<PageMenus>("page menus"));
    std::vector<desktop::MenuItem> items;
    items.reserve(args.items.size());
    for (auto& item : args.items)
        items.push_back(desktop::MenuItem::entry(std::move(item.id), std::move(item.text), item.enabled));
    return json::OrderedValue(TRY(menus->create(call.webview(), std::move(items))));
}

dispatch::Reply set_enabled(const dispatch::CommandCall& call, SetEnabled args) {
    const auto menus = TRY(call.service<PageMenus>("page menus"));
    TRY(menus->set_enabled(call.webview(), args.menu_id, args.item_id, args.enabled));
    return json::OrderedValue(nullptr);
}

// What a shown menu and its close share: the close may come before the menu is on the list.
struct ShownMenu {
    std::optional<std::uint64_t> popup;
    bool closed = false;
};

ErrorOr<void> show_popup(const dispatch::CommandCall& call, const Popup& args) {
    const auto menus = TRY(call.service<PageMenus>("page menus"));
    const auto popups = TRY(call.service<PopupMenus>("pop-up menus"));
    const auto items = TRY(menus->items(call.webview(), args.menu_id));
    menus->dismiss_popups(call.webview());

    auto shown = std::make_shared<ShownMenu>();
    std::weak_ptr<PageMenus> weak = menus;
    auto on_closed = [weak, shown, responder = call.responder()](std::optional<std::string> chosen) {
        shown->closed = true;
        if (auto alive = weak.lock(); alive && shown->popup) alive->popup_closed(*shown->popup);
        responder->resolve(chosen ? json::OrderedValue(std::move(*chosen)) : json::OrderedValue(nullptr));
    };
    auto dismiss = TRY(popups->show(call.webview(), pixel(args.x), pixel(args.y), items, std::move(on_closed)));
    if (!shown->closed) shown->popup = menus->popup_opened(call.webview(), args.menu_id, std::move(dismiss));
    return {};
}

// Answered when the menu closes; only a failure to show it is answered here.
void popup(const dispatch::CommandCall& call, Popup args) {
    if (auto shown = show_popup(call, args); !shown) call.responder()->reject(std::move(shown.error().message));
}

dispatch::Reply release(const dispatch::CommandCall& call, Release args) {
    const auto menus = TRY(call.service<PageMenus>("page menus"));
    TRY(menus->release(call.webview(), args.rid));
    return json::OrderedValue(nullptr);
}

using dispatch::command;

constexpr dispatch::CommandRow rows[] = {
    command<&create>("menu|new", admitted_pages),
    command<&set_enabled>("menu|set_enabled", admitted_pages),
    command<&popup>("menu|popup", admitted_pages),
    command<&release>("resources|close", admitted_pages),
};

}  // namespace

std::span<const dispatch::CommandRow> menu_commands() { return rows; }

ShowPopupMenu popup_over_webview(Windows& windows) {
    return [&windows](const std::string& webview, int x, int y, std::span<const desktop::MenuItem> items,
                      desktop::OnPopupClosed on_closed) -> ErrorOr<std::function<void()>> {
        const WebviewEntry* entry = windows.find_webview(webview);
        if (!entry) return make_error(texts::webview_not_found(webview));
        auto menu = TRY(desktop::popup_menu_at_point(GTK_WIDGET(entry->view), x, y, items, std::move(on_closed)));
        const std::shared_ptr<GtkMenu> held(menu.release(), GObjectUnref{});
        return std::function<void()>([held] { gtk_menu_shell_cancel(GTK_MENU_SHELL(held.get())); });
    };
}

}  // namespace vantrel::shell::detail
