// The tray's menu edited in place: every step runs on the main loop while the caller waits.
#include <algorithm>

#include <fmt/format.h>

#include "shell/desktop/tray/tray.h"

namespace vantrel::shell::desktop {

namespace {

namespace texts {
constexpr std::string_view foreign_node = "the menu item belongs to another menu";
constexpr std::string_view not_a_submenu = "the menu item has no submenu";
constexpr std::string_view no_menu = "the tray has no menu";
constexpr std::string_view already_placed = "the menu item is in a menu already";
constexpr std::string_view not_in_menu = "the menu item is not in that menu";
constexpr std::string_view not_an_entry = "the menu item cannot show an icon";
constexpr std::string_view icon_size = "a menu icon of {}x{} needs {} bytes, not {}";
}  // namespace texts

// A submenu's item or an entry, with a reference of its own; let go of on the main loop.
class TrayNode final : public MenuEditor::Node {
public:
    // Release hands the pointer's reference to the node, which gives it up in the destructor.
    TrayNode(const Tray* owner, GObjectPtr<GtkWidget> widget, std::shared_ptr<MainThread> main)
        : owner_(owner), widget_(widget.release()), main_(std::move(main)) {}
    ~TrayNode() override {
        // The widget is captured by value because the node may be gone by the time the main loop
        // runs this.
        main_->dispose([widget = widget_] { g_object_unref(widget); });
    }
    TrayNode(const TrayNode&) = delete;
    TrayNode& operator=(const TrayNode&) = delete;

    [[nodiscard]] const Tray* owner() const { return owner_; }
    [[nodiscard]] GtkWidget* widget() const { return widget_; }

private:
    // Identifies the tray by address for widget_of; the node doesn't own it.
    const Tray* owner_;
    GtkWidget* widget_;
    std::shared_ptr<MainThread> main_;
};

// No icon passes. Otherwise both sides must be positive and the pixels must fill them exactly at
// four bytes each: 16x16 needs 1024 bytes.
ErrorOr<void> check_icon(const std::optional<RgbaIcon>& icon) {
    if (!icon) return {};
    // Negative sides become 0 before the cast, which would otherwise turn -1 into a huge size. A
    // -1x16 icon thus needs 0 bytes, and the sign test below still refuses it when its pixels are
    // empty.
    const auto needed = static_cast<std::size_t>(std::max(icon->width, 0)) * static_cast<std::size_t>(std::max(icon->height, 0)) * 4;
    if (icon->width <= 0 || icon->height <= 0 || icon->pixels.size() != needed)
        return make_error(fmt::format(fmt::runtime(texts::icon_size), icon->width, icon->height, needed, icon->pixels.size()));
    return {};
}

}  // namespace

// Refuses nodes of another Node class as well as those made by another tray. The returned pointer
// is borrowed from the node.
ErrorOr<GtkWidget*> Tray::widget_of(const Node& node) const {
    const auto* own = dynamic_cast<const TrayNode*>(&node);
    if (own == nullptr || own->owner() != this) return make_error(std::string(texts::foreign_node));
    return own->widget();
}

// A null parent means the tray's top menu; any other parent must be a node of this tray whose item
// carries a submenu.
ErrorOr<GtkMenuShell*> Tray::shell_of(const Node* parent) const {
    if (parent == nullptr) {
        if (menu() == nullptr) return make_error(std::string(texts::no_menu));
        return GTK_MENU_SHELL(menu());
    }
    GtkWidget* item = TRY(widget_of(*parent));
    GtkWidget* submenu = GTK_IS_MENU_ITEM(item) ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)) : nullptr;
    if (submenu == nullptr) return make_error(std::string(texts::not_a_submenu));
    return GTK_MENU_SHELL(submenu);
}

ErrorOr<MenuEditor::NodePtr> Tray::create_submenu(std::string text, bool enabled) {
    // The widget is built on the main loop, and the node receives main_ so that its reference can
    // be dropped there too.
    return main_->call<NodePtr>([this, text = std::move(text), enabled]() -> ErrorOr<NodePtr> {
        return std::make_shared<TrayNode>(this, new_submenu_item(text, enabled), main_);
    });
}

ErrorOr<MenuEditor::NodePtr> Tray::create_entry(IconMenuEntry entry) {
    // Checked before going to the main loop, so a bad icon size creates no widget.
    TRY(check_icon(entry.icon));
    return main_->call<NodePtr>([this, entry = std::move(entry)]() -> ErrorOr<NodePtr> {
        return std::make_shared<TrayNode>(this, new_icon_menu_item(entry, item_callback()), main_);
    });
}

ErrorOr<void> Tray::insert(const Node* parent, const Node& node, std::size_t position) {
    // Capturing by reference works because the caller waits, which keeps the arguments alive until
    // the step ends.
    return main_->call<void>([&]() -> ErrorOr<void> {
        GtkMenuShell* shell = TRY(shell_of(parent));
        GtkWidget* widget = TRY(widget_of(node));
        // A GTK widget has one parent at a time, so an item must be removed from its menu before
        // it can be placed elsewhere.
        if (gtk_widget_get_parent(widget) != nullptr) return make_error(std::string(texts::already_placed));
        GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
        const auto count = g_list_length(children);
        // Frees only the list; the children still belong to the menu.
        g_list_free(children);
        // A position past the end appends: 10 in a menu of 3 items becomes 3. Clamping comes
        // before the cast so that a huge position can't turn negative.
        gtk_menu_shell_insert(shell, widget, static_cast<gint>(std::min<std::size_t>(position, count)));
        return {};
    });
}

ErrorOr<void> Tray::remove(const Node* parent, const Node& node) {
    return main_->call<void>([&]() -> ErrorOr<void> {
        GtkMenuShell* shell = TRY(shell_of(parent));
        GtkWidget* widget = TRY(widget_of(node));
        // Only a direct child counts: an item inside a nested submenu is refused unless that
        // submenu's node is the parent.
        if (gtk_widget_get_parent(widget) != GTK_WIDGET(shell)) return make_error(std::string(texts::not_in_menu));
        // The menu drops its reference here, but the node still holds one, so the same item can be
        // inserted again.
        gtk_container_remove(GTK_CONTAINER(shell), widget);
        return {};
    });
}

ErrorOr<void> Tray::set_text(const Node& node, std::string text) {
    return main_->call<void>([&]() -> ErrorOr<void> {
        GtkWidget* widget = TRY(widget_of(node));
        // Both kinds of node can be relabelled, whether or not they are in a menu at the time.
        gtk_menu_item_set_label(GTK_MENU_ITEM(widget), text.c_str());
        return {};
    });
}

ErrorOr<void> Tray::set_enabled(const Node& node, bool enabled) {
    return main_->call<void>([&]() -> ErrorOr<void> {
        GtkWidget* widget = TRY(widget_of(node));
        gtk_widget_set_sensitive(widget, enabled);
        return {};
    });
}

ErrorOr<void> Tray::set_icon(const Node& node, std::optional<RgbaIcon> icon) {
    // The size is checked first, so a refused icon leaves the current one in place. An empty
    // optional passes and goes on to set_menu_item_icon.
    TRY(check_icon(icon));
    return main_->call<void>([&]() -> ErrorOr<void> {
        GtkWidget* widget = TRY(widget_of(node));
        // GTK 3 deprecates image menu items, so the type check would otherwise raise compiler
        // warnings.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        if (!GTK_IS_IMAGE_MENU_ITEM(widget)) return make_error(std::string(texts::not_an_entry));
        G_GNUC_END_IGNORE_DEPRECATIONS
        set_menu_item_icon(widget, icon);
        return {};
    });
}

}  // namespace vantrel::shell::desktop
