// A notification server on the session bus, as tests need it: owns org.freedesktop.Notifications
// and records each notification.
//
// Writes one line per event on standard output:
//   ready                                    the name is ours
//   notify <app name>|<summary>|<body>|<icon>
// With the argument "--refuse", every Notify call fails with org.freedesktop.DBus.Error.Failed.
// Ends on SIGTERM, SIGINT, or when standard input closes.
#include <gio/gio.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const kIntrospection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

GMainLoop* g_loop = nullptr;
bool g_refuse = false;
guint32 g_next_id = 1;

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
               GDBusMethodInvocation* invocation, gpointer) {
    if (g_strcmp0(method, "Notify") == 0) {
        if (g_refuse) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "refused by the fake");
            return;
        }
        const gchar* app = nullptr;
        const gchar* icon = nullptr;
        const gchar* summary = nullptr;
        const gchar* body = nullptr;
        g_variant_get_child(parameters, 0, "&s", &app);
        g_variant_get_child(parameters, 2, "&s", &icon);
        g_variant_get_child(parameters, 3, "&s", &summary);
        g_variant_get_child(parameters, 4, "&s", &body);
        say(std::string("notify ") + app + "|" + summary + "|" + body + "|" + icon);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", g_next_id++));
    } else if (g_strcmp0(method, "GetCapabilities") == 0) {
        const gchar* caps[] = {"body", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else if (g_strcmp0(method, "GetServerInformation") == 0) {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "vantrel", "1", "1.2"));
    } else {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

const GDBusInterfaceVTable kVTable = {on_method, nullptr, nullptr, {}};

void on_bus(GDBusConnection* connection, const gchar*, gpointer data) {
    auto* info = static_cast<GDBusNodeInfo*>(data);
    g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications", info->interfaces[0], &kVTable,
                                      nullptr, nullptr, nullptr);
}

void on_name_acquired(GDBusConnection*, const gchar*, gpointer) { say("ready"); }

void on_name_lost(GDBusConnection*, const gchar*, gpointer) {
    say("error the notification name is taken");
    g_main_loop_quit(g_loop);
}

gboolean quit(gpointer) {
    g_main_loop_quit(g_loop);
    return G_SOURCE_REMOVE;
}

gboolean on_stdin(gint fd, GIOCondition, gpointer) {
    char buffer[256];
    if (read(fd, buffer, sizeof buffer) > 0) return G_SOURCE_CONTINUE;
    g_main_loop_quit(g_loop);
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    g_refuse = argc > 1 && std::strcmp(argv[1], "--refuse") == 0;
    g_loop = g_main_loop_new(nullptr, FALSE);
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    const guint owner = g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
                                       on_bus, on_name_acquired, on_name_lost, info, nullptr);
    g_unix_signal_add(SIGTERM, quit, nullptr);
    g_unix_signal_add(SIGINT, quit, nullptr);
    g_unix_fd_add(0, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_stdin, nullptr);
    g_main_loop_run(g_loop);
    g_bus_unown_name(owner);
    g_dbus_node_info_unref(info);
    g_main_loop_unref(g_loop);
    return 0;
}
