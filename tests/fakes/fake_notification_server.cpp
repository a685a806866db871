// A notification server on the session bus, as tests need it: owns org.freedesktop.Notifications
// and records each notification.
//
// Writes one line per event on standard output:
//   ready                                    the name is ours
//   notify <app name>|<summary>|<body>|<icon>
// With the argument "--refuse", every Notify call fails with org.freedesktop.DBus.Error.Failed.
// Ends on SIGTERM, SIGINT, or when standard input closes.
#include <gio/gio.h>

#include <cstring>
#include <string>

#include "fakes/bus_name_loop.h"

namespace {

using vantrel::fakes::say;

// GDBus checks a call's arguments against these signatures before on_method runs, so the handler
// can read them by index without checking their types. In Notify, argument 0 is the application
// name, 2 the icon, 3 the summary and 4 the body.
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

bool g_refuse = false;
// Starts at 1 because the notification specification rules out 0 as an id. A refused call uses
// none up: the first accepted Notify gets 1, the next 2.
guint32 g_next_id = 1;

// Every path has to answer the invocation exactly once: the return functions take over the
// reference to it, and a caller left without an answer would wait until its timeout.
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
        // "&s" borrows the text from parameters instead of copying it. The invocation owns
        // parameters, so these pointers are used up before the answer gives the invocation away.
        g_variant_get_child(parameters, 0, "&s", &app);
        g_variant_get_child(parameters, 2, "&s", &icon);
        g_variant_get_child(parameters, 3, "&s", &summary);
        g_variant_get_child(parameters, 4, "&s", &body);
        // Said before the answer goes out, so the line is already written when the caller learns
        // its id. App "a", summary "b", body "c" and icon "d" give "notify a|b|c|d".
        say(std::string("notify ") + app + "|" + summary + "|" + body + "|" + icon);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", g_next_id++));
    } else if (g_strcmp0(method, "GetCapabilities") == 0) {
        // "^as" finds the end of the array by its null entry; without it, the conversion would
        // read past the end.
        const gchar* caps[] = {"body", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else if (g_strcmp0(method, "GetServerInformation") == 0) {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "vantrel", "1", "1.2"));
    } else {
        // Of the declared methods only CloseNotification comes here. It has no output arguments,
        // so a null value, sent as an empty tuple, fits its signature.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

// The property getter and setter can stay null because the interface declares no properties.
const GDBusInterfaceVTable kVTable = {on_method, nullptr, nullptr, {}};

bool serve(GDBusConnection* connection, GDBusInterfaceInfo* interface) {
    g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications", interface, &kVTable, nullptr, nullptr,
                                      nullptr);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the loop starts, since calls may come in as soon as it runs; nothing changes it
    // afterwards.
    g_refuse = argc > 1 && std::strcmp(argv[1], "--refuse") == 0;
    vantrel::fakes::run_bus_name_loop({.name = "org.freedesktop.Notifications",
                                       .introspection = kIntrospection,
                                       .name_taken = "error the notification name is taken",
                                       .serve = serve});
    return 0;
}
