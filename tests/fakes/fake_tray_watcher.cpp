// A tray host's watcher on the session bus, as tests need it: owns org.kde.StatusNotifierWatcher,
// records each RegisterStatusNotifierItem and reads the registered item's properties back.
//
// Writes one line per event on standard output:
//   ready                                   the name is ours
//   registered <bus name> <object path>     an item registered
//   property <name> <value>                 Id, Title, IconName, IconThemePath, Status, ItemIsMenu,
//                                           Menu and ToolTip (in GVariant text) of that item
//   properties-read                         after the property lines of one item
//   menu-item <id> <enabled> <type> <label> one line per entry of the item's exported menu, each
//                                           followed by the entries of its submenu, if any:
//   menu-child <parent> <id> <enabled> <icon|no-icon> <label>
//   menu-read                               (answer to the command "layout")
//   clicked <id>                            the menu entry was clicked (command "click <id>")
// Reads commands, one a line, on standard input: "layout" asks the item for its menu, "click <id>"
// clicks an entry of it as a host does. Ends on SIGTERM, SIGINT, or when standard input closes.
//
// With "--answer-after <ms>", a slow host: each registration is answered (and its item read) only
// that long after it came.
#include <gio/gio.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/bus_name_loop.h"

namespace {

using vantrel::fakes::say;

const char* const kIntrospection = R"(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

GDBusConnection* g_connection = nullptr;
std::vector<std::string> g_items;
std::string g_item_bus;
std::string g_menu_path;
std::string g_input;
guint g_answer_after_ms = 0;

void on_properties(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply == nullptr) {
        say(std::string("property-error ") + error->message);
        g_error_free(error);
        return;
    }
    GVariant* dict = g_variant_get_child_value(reply, 0);
    for (const char* name : {"Id", "Title", "IconName", "IconThemePath", "Status"}) {
        GVariant* value = g_variant_lookup_value(dict, name, G_VARIANT_TYPE_STRING);
        if (value == nullptr) continue;
        say(std::string("property ") + name + " " + g_variant_get_string(value, nullptr));
        g_variant_unref(value);
    }
    GVariant* is_menu = g_variant_lookup_value(dict, "ItemIsMenu", G_VARIANT_TYPE_BOOLEAN);
    if (is_menu != nullptr) {
        say(std::string("property ItemIsMenu ") + (g_variant_get_boolean(is_menu) ? "true" : "false"));
        g_variant_unref(is_menu);
    }
    GVariant* menu = g_variant_lookup_value(dict, "Menu", G_VARIANT_TYPE_OBJECT_PATH);
    if (menu != nullptr) {
        g_menu_path = g_variant_get_string(menu, nullptr);
        say("property Menu " + g_menu_path);
        g_variant_unref(menu);
    }
    GVariant* tooltip = g_variant_lookup_value(dict, "ToolTip", nullptr);
    if (tooltip != nullptr) {
        gchar* text = g_variant_print(tooltip, FALSE);
        say(std::string("property ToolTip ") + text);
        g_free(text);
        g_variant_unref(tooltip);
    }
    say("properties-read");
    g_variant_unref(dict);
    g_variant_unref(reply);
}

// Answers a registration, announces the item and reads its properties.
struct Registration {
    GDBusConnection* connection;
    GDBusMethodInvocation* invocation;
    std::string bus;
    std::string path;
};

void answer(const Registration& registration) {
    const std::string item = registration.bus + registration.path;
    g_dbus_method_invocation_return_value(registration.invocation, nullptr);
    g_dbus_connection_emit_signal(registration.connection, nullptr, "/StatusNotifierWatcher",
                                  "org.kde.StatusNotifierWatcher", "StatusNotifierItemRegistered",
                                  g_variant_new("(s)", item.c_str()), nullptr);
    g_dbus_connection_call(registration.connection, registration.bus.c_str(), registration.path.c_str(),
                           "org.freedesktop.DBus.Properties", "GetAll", g_variant_new("(s)", "org.kde.StatusNotifierItem"),
                           G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_properties, nullptr);
}

void on_method(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    const gchar* service = nullptr;
    g_variant_get(parameters, "(&s)", &service);
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
        const bool is_path = service[0] == '/';
        auto* registration = new Registration{connection, invocation, is_path ? sender : service,
                                              is_path ? service : "/StatusNotifierItem"};
        g_items.push_back(registration->bus + registration->path);
        g_item_bus = registration->bus;
        say("registered " + registration->bus + " " + registration->path);
        if (g_answer_after_ms == 0) {
            answer(*registration);
            delete registration;
            return;
        }
        g_timeout_add(
            g_answer_after_ms,
            [](gpointer data) {
                std::unique_ptr<Registration> registration(static_cast<Registration*>(data));
                answer(*registration);
                return G_SOURCE_REMOVE;
            },
            registration);
        return;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                          gpointer) {
    if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
    if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (const auto& item : g_items) g_variant_builder_add(&builder, "s", item.c_str());
    return g_variant_builder_end(&builder);
}

const GDBusInterfaceVTable kVTable = {on_method, on_get_property, nullptr, {}};

// One line per entry of `children`; the entries of submenus follow their parent's line, each as
// "menu-child <parent id> <id> <enabled> <icon|no-icon> <label>".
void say_entries(GVariant* children, gint32 parent) {
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* child = g_variant_get_variant(boxed);
        gint32 id = 0;
        g_variant_get_child(child, 0, "i", &id);
        GVariant* props = g_variant_get_child_value(child, 1);
        const gchar* label = "";
        const gchar* type = "standard";
        gboolean enabled = TRUE;
        g_variant_lookup(props, "label", "&s", &label);
        g_variant_lookup(props, "type", "&s", &type);
        g_variant_lookup(props, "enabled", "b", &enabled);
        GVariant* icon = g_variant_lookup_value(props, "icon-data", nullptr);
        const std::string state = enabled ? "enabled" : "disabled";
        if (parent == 0)
            say("menu-item " + std::to_string(id) + " " + state + " " + type + " " + label);
        else
            say("menu-child " + std::to_string(parent) + " " + std::to_string(id) + " " + state + " " +
                (icon != nullptr ? "icon" : "no-icon") + " " + label);
        if (icon != nullptr) g_variant_unref(icon);
        GVariant* grandchildren = g_variant_get_child_value(child, 2);
        say_entries(grandchildren, id);
        g_variant_unref(grandchildren);
        g_variant_unref(props);
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
}

void on_layout(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply == nullptr) {
        say(std::string("menu-error ") + error->message);
        g_error_free(error);
        return;
    }
    // (u (ia{sv}av)): the revision, then the root with its children.
    GVariant* root = g_variant_get_child_value(reply, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    say_entries(children, 0);
    say("menu-read");
    g_variant_unref(children);
    g_variant_unref(root);
    g_variant_unref(reply);
}

void run_command(const std::string& command) {
    if (g_connection == nullptr || g_menu_path.empty()) {
        say("menu-error no menu yet");
        return;
    }
    if (command == "layout") {
        const gchar* wanted[] = {"label", "enabled", "type", "icon-data", nullptr};
        g_dbus_connection_call(g_connection, g_item_bus.c_str(), g_menu_path.c_str(), "com.canonical.dbusmenu",
                               "GetLayout", g_variant_new("(ii^as)", 0, -1, wanted), nullptr, G_DBUS_CALL_FLAGS_NONE,
                               5000, nullptr, on_layout, nullptr);
    } else if (command.rfind("click ", 0) == 0) {
        const gint32 id = std::stoi(command.substr(6));
        g_dbus_connection_call(g_connection, g_item_bus.c_str(), g_menu_path.c_str(), "com.canonical.dbusmenu", "Event",
                               g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr, nullptr);
        say("clicked " + std::to_string(id));
    }
}

bool serve(GDBusConnection* connection, GDBusInterfaceInfo* interface) {
    g_connection = connection;
    GError* error = nullptr;
    if (g_dbus_connection_register_object(connection, "/StatusNotifierWatcher", interface, &kVTable, nullptr, nullptr,
                                          &error) == 0) {
        say(std::string("error ") + error->message);
        g_error_free(error);
        return false;
    }
    return true;
}

void on_input(std::string_view bytes) {
    g_input.append(bytes);
    for (auto end = g_input.find('\n'); end != std::string::npos; end = g_input.find('\n')) {
        const std::string line = g_input.substr(0, end);
        g_input.erase(0, end + 1);
        run_command(line);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--answer-after")
        g_answer_after_ms = static_cast<guint>(std::strtoul(argv[2], nullptr, 10));
    vantrel::fakes::run_bus_name_loop({.name = "org.kde.StatusNotifierWatcher",
                                       .introspection = kIntrospection,
                                       .name_taken = "error the watcher name is taken",
                                       .serve = serve,
                                       .on_input = on_input});
    return 0;
}
