// A menu in memory that records every step it is asked for, for the tray's update tests. It
// starts with the tray's fixed items "Show" and "Quit"; a step whose name is in `failing` fails.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "shell/desktop/menus/menu_editor.h"

namespace vantrel::sdk::tray::test {

using shell::desktop::IconMenuEntry;
using shell::desktop::MenuEditor;
using shell::desktop::RgbaIcon;

// Keeps a two-level menu as shared nodes and sends each requested change through one gate, `step`,
// before touching anything, so a step made to fail is still logged but leaves the menu as it was.
// Creating a node does not place it: it stays outside the menu until `insert` shares it with a
// parent's list. Tests compare `shown` for the resulting state and `take_steps` for the path that
// led there.
class FakeMenuEditor final : public MenuEditor {
public:
    struct FakeNode final : Node, std::enable_shared_from_this<FakeNode> {
        std::string id;  // empty for a submenu
        std::string text;
        bool enabled = true;
        std::optional<RgbaIcon> icon;
        // True while some list holds the node; `insert` and `remove` keep it in step with the
        // lists, so one node can't sit in two places.
        bool in_menu = false;
        std::vector<std::shared_ptr<FakeNode>> children;
    };

    FakeMenuEditor() {
        // The fixed items go straight into the list, so they leave no entry in the recorded steps.
        for (const char* text : {"Show", "Quit"}) {
            auto fixed = std::make_shared<FakeNode>();
            fixed->text = text;
            fixed->in_menu = true;
            top_.push_back(std::move(fixed));
        }
    }

    ErrorOr<NodePtr> create_submenu(std::string text, bool enabled) override {
        TRY(step("create_submenu " + text));
        auto node = std::make_shared<FakeNode>();
        node->text = std::move(text);
        node->enabled = enabled;
        return node;
    }
    ErrorOr<NodePtr> create_entry(IconMenuEntry entry) override {
        TRY(step("create_entry " + entry.id));
        auto node = std::make_shared<FakeNode>();
        node->id = std::move(entry.id);
        node->text = std::move(entry.text);
        node->enabled = entry.enabled;
        node->icon = std::move(entry.icon);
        return node;
    }
    ErrorOr<void> insert(const Node* parent, const Node& node, std::size_t position) override {
        auto& list = children_of(parent);
        auto& fake = as_fake(node);
        // The step shows the position as asked for, before it is clamped.
        TRY(step(fmt::format("insert {} {}", name_of(fake), position)));
        if (fake.in_menu) return make_error("already in a menu");
        fake.in_menu = true;
        // A position past the end appends: with 2 items, position 9 becomes 2.
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(position, list.size())),
                    fake.shared_from_this());
        return {};
    }
    ErrorOr<void> remove(const Node* parent, const Node& node) override {
        auto& list = children_of(parent);
        auto& fake = as_fake(node);
        TRY(step("remove " + name_of(fake)));
        // Matches by address, so another node with the same id or text is not mistaken for this
        // one.
        const auto found = std::ranges::find(list, &fake, &std::shared_ptr<FakeNode>::get);
        if (found == list.end()) return make_error("not in that menu");
        // Cleared before the erase, because the list may hold the last reference to the node.
        fake.in_menu = false;
        list.erase(found);
        return {};
    }
    ErrorOr<void> set_text(const Node& node, std::string text) override {
        // Runs before the assignment, so a renamed submenu is recorded under its old text.
        TRY(step("set_text " + name_of(as_fake(node))));
        as_fake(node).text = std::move(text);
        return {};
    }
    ErrorOr<void> set_enabled(const Node& node, bool enabled) override {
        TRY(step("set_enabled " + name_of(as_fake(node))));
        as_fake(node).enabled = enabled;
        return {};
    }
    ErrorOr<void> set_icon(const Node& node, std::optional<RgbaIcon> icon) override {
        TRY(step("set_icon " + name_of(as_fake(node))));
        as_fake(node).icon = std::move(icon);
        return {};
    }

    // The menu, one line a top item: "Show", "<submenu text>{<entry>,<entry>}", "Quit", where an
    // entry is "<menu id>=<text>", with " off" when disabled and " icon(r,g,b)" (the colour at
    // the icon's centre) when it has an icon.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto& node : top_) {
            std::string line = node->text;
            // The fixed items have an empty id too, so only their text tells them from submenus; a
            // submenu without entries shows as "text{}".
            if (node->id.empty() && node->text != "Show" && node->text != "Quit") {
                std::vector<std::string> entries;
                for (const auto& child : node->children) entries.push_back(describe_entry(*child));
                line += "{" + fmt::format("{}", fmt::join(entries, ",")) + "}";
            }
            out.push_back(line);
        }
        return out;
    }

    // The steps asked for since the last call, by kind and target.
    std::vector<std::string> take_steps() { return std::exchange(steps_, {}); }

    std::set<std::string> failing;  // step kinds ("insert", "set_text", ...) that fail
    std::function<void(const std::string& step)> on_step;  // called before each step

private:
    // The interface hands nodes over as const, yet the fake stores their state in them; a node of
    // another type throws std::bad_cast.
    static FakeNode& as_fake(const Node& node) { return const_cast<FakeNode&>(dynamic_cast<const FakeNode&>(node)); }
    static std::string name_of(const FakeNode& node) { return node.id.empty() ? node.text : node.id; }
    static std::string describe_entry(const FakeNode& entry) {
        std::string out = entry.id + "=" + entry.text;
        if (!entry.enabled) out += " off";
        if (entry.icon) {
            // Row 7, column 7 at 16 pixels a row and 4 bytes each: (7 * 16 + 7) * 4 = 476, so
            // bytes 476 to 478 are read and the icon must be at least that large.
            const auto* centre = &entry.icon->pixels[(7 * 16 + 7) * 4];
            out += fmt::format(" icon({},{},{})", centre[0], centre[1], centre[2]);
        }
        return out;
    }
    std::vector<std::shared_ptr<FakeNode>>& children_of(const Node* parent) {
        // A null parent means the top level.
        return parent == nullptr ? top_ : as_fake(*parent).children;
    }
    ErrorOr<void> step(std::string step) {
        // Called ahead of the `failing` check, so the callback can still make this very step fail.
        if (on_step) on_step(step);
        // Cut out before the text is moved away: "insert a 2" gives "insert".
        const std::string kind = step.substr(0, step.find(' '));
        steps_.push_back(std::move(step));
        if (failing.contains(kind)) return make_error(kind + " went wrong");
        return {};
    }

    std::vector<std::shared_ptr<FakeNode>> top_;
    std::vector<std::string> steps_;
};

}  // namespace vantrel::sdk::tray::test
