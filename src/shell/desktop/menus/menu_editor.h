// A live menu edited one step at a time: submenus and entries are made, put at a position,
// taken out again and changed in place, so the rest of the menu keeps its items (and a tray
// host keeps what it shows of them). Each step runs on the main loop; a caller on another thread
// waits for its result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace vantrel::shell::desktop {

// An image in RGBA, 8 bits per channel, rows from the top.
struct RgbaIcon {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
    friend bool operator==(const RgbaIcon&, const RgbaIcon&) = default;
};

// An entry that may show an icon before its text; it has no keyboard shortcut. Choosing it
// hands `id` to the menu's callback.
struct IconMenuEntry {
    std::string id;
    std::string text;
    bool enabled = true;
    std::optional<RgbaIcon> icon;
};

class MenuEditor {
public:
    // A submenu or an entry made by the editor. It lives as long as it is held, also while it is
    // in no menu (so it can be put back elsewhere).
    class Node {
    public:
        virtual ~Node() = default;
    };
    using NodePtr = std::shared_ptr<Node>;

    virtual ~MenuEditor() = default;

    virtual ErrorOr<NodePtr> create_submenu(std::string text, bool enabled) = 0;
    virtual ErrorOr<NodePtr> create_entry(IconMenuEntry entry) = 0;
    // Puts `node` into the submenu `parent` (null: the top menu) before the item at `position`
    // (at the end when there are fewer items).
    virtual ErrorOr<void> insert(const Node* parent, const Node& node, std::size_t position) = 0;
    // Takes `node` out of the submenu `parent` (null: the top menu).
    virtual ErrorOr<void> remove(const Node* parent, const Node& node) = 0;
    virtual ErrorOr<void> set_text(const Node& node, std::string text) = 0;
    virtual ErrorOr<void> set_enabled(const Node& node, bool enabled) = 0;
    // Entries only; nullopt takes the icon away.
    virtual ErrorOr<void> set_icon(const Node& node, std::optional<RgbaIcon> icon) = 0;
};

}  // namespace vantrel::shell::desktop
