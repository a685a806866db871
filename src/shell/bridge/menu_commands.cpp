/*
 * Makes, changes, shows and releases pop-up menus for the page that calls, with PageMenus keeping
 * them under the calling webview's label. Each command reads its arguments first, so a bad one
 * ends the call before any menu is touched. Creating, enabling and releasing answer at once, while
 * showing a menu hands the responder to a close callback that answers later. That callback and the
 * code that shows the menu share a small state, because either may finish first.
 */
#include "shell/bridge/menu_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/json/call_arguments.h"
#include "base/json/record.h"
#include "shell/bridge/answer.h"
#include "shell/shell_texts.h"

namespace vantrel::shell::detail {
namespace {

// An item as a page describes it.
struct PageMenuItem {
    std::string id;
    std::string text;
    bool enabled = true;
};

}  // namespace
}  // namespace vantrel::shell::detail

// An item without "id" or "text" fails the whole list; one without "enabled" can be chosen.
template <>
struct vantrel::json::Record<vantrel::shell::detail::PageMenuItem> {
    using T = vantrel::shell::detail::PageMenuItem;
    static constexpr std::string_view name = "MenuItem";
    static constexpr auto fields =
        std::make_tuple(required("id", &T::id), required("text", &T::text), defaulted("enabled", &T::enabled, true));
};

namespace vantrel::shell::detail {
namespace {

// A page's point, in whole pixels: the pixel that holds it, within what a screen can be.
int pixel(double coordinate) {
    // 16777216 either way. Clamping comes before the cast because converting a double outside
    // int's range is undefined. Rounding down keeps negative points in their pixel: 10.7 gives 10
    // and -0.5 gives -1, where a plain cast would give 0.
    constexpr double limit = 1 << 24;
    return static_cast<int>(std::floor(std::clamp(coordinate, -limit, limit)));
}

// Reads the whole list before building anything, so one malformed item means no menu is created.
// The texts are moved out of `described`, which is not used afterwards.
ErrorOr<std::uint64_t> create(PageMenus& menus, const Invocation& call) {
    auto described = TRY(json::CallArguments(call.command, call.args).take<std::vector<PageMenuItem>>("items"));
    std::vector<desktop::MenuItem> items;
    items.reserve(described.size());
    for (auto& item : described)
        items.push_back(desktop::MenuItem::entry(std::move(item.id), std::move(item.text), item.enabled));
    return menus.create(call.webview_label, std::move(items));
}

ErrorOr<void> set_enabled(PageMenus& menus, const Invocation& call) {
    const json::CallArguments args(call.command, call.args);
    const auto menu = TRY(args.take<std::uint64_t>("menuId"));
    const auto item = TRY(args.take<std::string>("itemId"));
    const auto enabled = TRY(args.take<bool>("enabled"));
    return menus.set_enabled(call.webview_label, menu, item, enabled);
}

// What a shown menu and its close share: the close may come before the menu is on the list.
struct ShownMenu {
    // Empty until the menu is on the list of open pop-ups; the close callback reads it to know
    // whether there is an entry to remove.
    std::optional<std::uint64_t> popup;
    bool closed = false;
};

// Success means only that the menu was shown; the page's answer comes from on_closed. An error
// means the caller must reject.
ErrorOr<void> popup(const std::shared_ptr<PageMenus>& menus, const ShowPopupMenu& show, const Invocation& call) {
    const json::CallArguments args(call.command, call.args);
    const auto menu = TRY(args.take<std::uint64_t>("menuId"));
    const auto x = TRY(args.take<double>("x"));
    const auto y = TRY(args.take<double>("y"));
    const auto items = TRY(menus->items(call.webview_label, menu));
    // Comes after the arguments and the menu id have been checked, so a bad call leaves the page's
    // open menu alone, and before the new menu is shown, so that this one isn't dismissed too.
    menus->dismiss_popups(call.webview_label);

    auto shown = std::make_shared<ShownMenu>();
    std::weak_ptr<PageMenus> weak = menus;
    // Holds PageMenus weakly, so an open menu doesn't keep it alive; the page is answered even
    // when it is gone.
    auto on_closed = [weak, shown, responder = call.responder](std::optional<std::string> chosen) {
        shown->closed = true;
        if (auto alive = weak.lock(); alive && shown->popup) alive->popup_closed(*shown->popup);
        responder.resolve(chosen ? nlohmann::ordered_json(std::move(*chosen)) : nlohmann::ordered_json(nullptr));
    };
    auto dismiss = TRY(show(call.webview_label, pixel(x), pixel(y), items, std::move(on_closed)));
    // If the menu closed inside show(), on_closed found no id to remove. Listing it now would
    // leave an entry that no close takes off again.
    if (!shown->closed) shown->popup = menus->popup_opened(call.webview_label, menu, std::move(dismiss));
    return {};
}

}  // namespace

void run_menu_command(const std::shared_ptr<PageMenus>& menus, const ShowPopupMenu& show, Invocation& call,
                      std::string_view name) {
    if (name == "new") return answer(call, create(*menus, call));
    if (name == "set_enabled") return answer(call, set_enabled(*menus, call));
    if (name == "popup") {
        // Answered when the menu closes; only a failure to show it is answered here.
        if (auto shown = popup(menus, show, call); !shown) call.responder.reject(shown.error().message);
        return;
    }
    call.responder.reject(texts::command_not_found(call.command));
}

void run_resources_command(PageMenus& menus, Invocation& call, std::string_view name) {
    if (name != "close") {
        call.responder.reject(texts::command_not_found(call.command));
        return;
    }
    // Wrapped in a lambda so that TRY returns from it and a bad "rid" reaches answer() like any
    // other failure.
    auto released = [&]() -> ErrorOr<void> {
        const auto menu = TRY(json::CallArguments(call.command, call.args).take<std::uint64_t>("rid"));
        return menus.release(call.webview_label, menu);
    }();
    answer(call, released);
}

}  // namespace vantrel::shell::detail
