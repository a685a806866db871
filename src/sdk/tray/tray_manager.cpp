/*
 * Brings the tray menu in line with an application's new list by comparing it with a record of
 * what the menu shows. An update finds or adds the submenu, prunes items that are gone, then
 * places the new list from front to back. Each menu step may fail and end the update, so the
 * record is changed after the step it describes. A separate map from menu ids to items answers
 * lookups under its own lock.
 */
#include "sdk/tray/tray_manager.h"

#include <algorithm>
#include <iterator>
#include <set>

#include <fmt/format.h>

#include "base/text/utf8.h"
#include "sdk/tray/status_icon.h"
#include "sdk/tray/tray_item_checks.h"
#include "sdk/tray/tray_texts.h"

namespace vantrel::sdk::tray {

namespace {

using shell::desktop::IconMenuEntry;
using shell::desktop::RgbaIcon;

// A failed step of the menu ends the update with the shell's description; what was done before
// stays done.
template <class T>
ErrorOr<T> menu_step(ErrorOr<T> result) {
    if (!result) return make_error(fmt::format(fmt::runtime(texts::menu_failed), result.error().message));
    return result;
}

std::optional<RgbaIcon> icon_of(const std::optional<TrayItemStatus>& status) {
    if (!status) return std::nullopt;
    return status_icon(*status);
}

// The tray menu holds "Show" before the submenus.
constexpr std::size_t kFirstSubmenuPosition = 1;

}  // namespace

ErrorOr<void> TrayManager::set_application_items(std::string_view application_id, std::string_view display_name,
                                                 std::vector<ApplicationTrayItem> items) {
    // Checked before the lock and before any menu step, so a rejected list changes nothing.
    TRY(check_tray_items(items));
    std::lock_guard state_lock(state_mutex_);
    // Trimmed here so that `place` compares like with like: the recorded labels are trimmed too.
    // The copy is made before the assignment because the view points into the label itself.
    for (auto& item : items) item.label = std::string(text::trim(item.label));

    if (items.empty()) return remove_application(state_, application_id);
    ApplicationTrayEntry* entry = TRY(find_or_add_application(state_, application_id, display_name));
    // Pruning comes before placing, or dropped items would be left behind the new list. With a, b,
    // c shown and c, a, d wanted, pruning leaves a, c; placing then moves c to 0, keeps a at 1 and
    // inserts d at 2.
    TRY(prune(*entry, items));
    for (std::size_t position = 0; position < items.size(); ++position)
        TRY(place(state_, application_id, *entry, position, std::move(items[position])));
    return {};
}

// Returns a copy made under the lock, so the answer stays usable after an update drops the id.
std::optional<ApplicationItemRef> TrayManager::application_item(std::string_view menu_id) const {
    std::lock_guard lock(item_ids_mutex_);
    const auto found = item_ids_.find(menu_id);
    if (found == item_ids_.end()) return std::nullopt;
    return found->second;
}

// An application without a submenu is a success, so clearing twice does no harm. The menu step
// comes first: if it fails, the record and the ids stay and a later call can try again.
ErrorOr<void> TrayManager::remove_application(TrayMenuState& state, std::string_view application_id) {
    const auto found = state.applications.find(std::string(application_id));
    if (found == state.applications.end()) return {};
    TRY(menu_step(menu_->remove(nullptr, *found->second.submenu)));
    std::vector<std::string> menu_ids;
    for (const auto& item : found->second.items) menu_ids.push_back(item.menu_id);
    forget_menu_ids(menu_ids);
    state.applications.erase(found);
    return {};
}

ErrorOr<TrayManager::ApplicationTrayEntry*> TrayManager::find_or_add_application(TrayMenuState& state,
                                                                                 std::string_view application_id,
                                                                                 std::string_view display_name) {
    const std::string key(application_id);
    // The lower bound serves three ends: it finds an existing entry, counts the submenus that come
    // before a new one, and is the hint for inserting it.
    auto found = state.applications.lower_bound(key);
    if (found != state.applications.end() && found->first == key) {
        ApplicationTrayEntry& entry = found->second;
        if (entry.display_name != display_name) {
            TRY(menu_step(menu_->set_text(*entry.submenu, std::string(display_name))));
            entry.display_name = std::string(display_name);
        }
        return &entry;
    }
    // Right after "Show" and the submenus of the applications that sort before this one.
    const auto position =
        kFirstSubmenuPosition + static_cast<std::size_t>(std::distance(state.applications.begin(), found));
    NodePtr submenu = TRY(menu_step(menu_->create_submenu(std::string(display_name), true)));
    TRY(menu_step(menu_->insert(nullptr, *submenu, position)));
    // Recorded only once the submenu is in the menu. The returned pointer stays valid while other
    // entries come and go, as map nodes do not move.
    auto added = state.applications.emplace_hint(
        found, key, ApplicationTrayEntry{std::string(display_name), std::move(submenu), {}});
    return &added->second;
}

ErrorOr<void> TrayManager::prune(ApplicationTrayEntry& entry, const std::vector<ApplicationTrayItem>& items) {
    std::set<std::string_view> kept;
    for (const auto& item : items) kept.insert(item.id);
    // The index advances only past kept items; after an erase the next item has moved into the
    // same place.
    for (std::size_t at = 0; at < entry.items.size();) {
        if (kept.contains(entry.items[at].item.id)) {
            ++at;
            continue;
        }
        TRY(menu_step(menu_->remove(entry.submenu.get(), *entry.items[at].menu_item)));
        forget_menu_ids({entry.items[at].menu_id});
        entry.items.erase(entry.items.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return {};
}

ErrorOr<void> TrayManager::place(TrayMenuState& state, std::string_view application_id, ApplicationTrayEntry& entry,
                                 std::size_t position, ApplicationTrayItem item) {
    auto& items = entry.items;
    const auto found = std::ranges::find_if(items, [&](const TrayItemEntry& e) { return e.item.id == item.id; });
    if (found == items.end()) {
        // The number is used up even if a later step fails, so no other item can get it.
        std::string menu_id = fmt::format(fmt::runtime(texts::application_item), state.next_item_number++);
        NodePtr menu_item = TRY(menu_step(menu_->create_entry(
            IconMenuEntry{menu_id, item.label, item.enabled, icon_of(item.status)})));
        {
            // The id is known before the item can be chosen. The lock ends with this block because
            // the insert below waits for the main loop, whose menu handler may itself be waiting
            // for this lock.
            std::lock_guard lock(item_ids_mutex_);
            item_ids_[menu_id] = ApplicationItemRef{std::string(application_id), item.id};
        }
        TRY(menu_step(menu_->insert(entry.submenu.get(), *menu_item, position)));
        // The vector index must equal the position in the submenu, as later moves and removals
        // rely on it.
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(position),
                     TrayItemEntry{std::move(item), std::move(menu_id), std::move(menu_item)});
        return {};
    }

    // The items before `position` are placed already, so a kept item is found at or after it.
    auto at = static_cast<std::size_t>(std::distance(items.begin(), found));
    if (at != position) {
        // The record keeps its node while the item is out of the menu, so the same item goes back
        // with its menu id unchanged.
        TRY(menu_step(menu_->remove(entry.submenu.get(), *items[at].menu_item)));
        TRY(menu_step(menu_->insert(entry.submenu.get(), *items[at].menu_item, position)));
        auto moved = std::move(items[at]);
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(position), std::move(moved));
        at = position;
    }
    // Each difference is recorded right after its own menu step. If one fails, the record still
    // shows the old value there, and the next update tries it again.
    TrayItemEntry& shown = items[at];
    if (shown.item.label != item.label) {
        TRY(menu_step(menu_->set_text(*shown.menu_item, item.label)));
        shown.item.label = std::move(item.label);
    }
    if (shown.item.enabled != item.enabled) {
        TRY(menu_step(menu_->set_enabled(*shown.menu_item, item.enabled)));
        shown.item.enabled = item.enabled;
    }
    if (shown.item.status != item.status) {
        TRY(menu_step(menu_->set_icon(*shown.menu_item, icon_of(item.status))));
        shown.item.status = item.status;
    }
    return {};
}

void TrayManager::forget_menu_ids(const std::vector<std::string>& menu_ids) {
    std::lock_guard lock(item_ids_mutex_);
    for (const auto& menu_id : menu_ids) item_ids_.erase(menu_id);
}

}  // namespace vantrel::sdk::tray
