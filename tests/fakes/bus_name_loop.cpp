/*
 * Owns a session bus name and serves an object under it until a signal, the end of standard input,
 * a failed serve or the loss of the name stops the main loop. GLib calls back on that loop, with
 * one Loop object as the shared state, and lines on standard output tell the parent process how
 * far things have come.
 */
#include "fakes/bus_name_loop.h"

#include <glib-unix.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>

namespace vantrel::fakes {

namespace {

struct LoopDeleter {
    void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};
struct NodeInfoDeleter {
    void operator()(GDBusNodeInfo* info) const { g_dbus_node_info_unref(info); }
};
// Takes the source off the main context (a no-op when its callback already did) and drops it.
struct SourceDeleter {
    // Dropping the reference alone would leave the source attached, with a callback pointing at a
    // Loop that is gone.
    void operator()(GSource* source) const {
        g_source_destroy(source);
        g_source_unref(source);
    }
};
using SourcePtr = std::unique_ptr<GSource, SourceDeleter>;

class OwnedName {
public:
    explicit OwnedName(guint id) : id_(id) {}
    OwnedName(const OwnedName&) = delete;
    OwnedName& operator=(const OwnedName&) = delete;
    ~OwnedName() { g_bus_unown_name(id_); }

private:
    guint id_;
};

// Callbacks hold this object's address, so it must outlive the name and the sources. The options
// are only referenced.
struct Loop {
    const BusNameLoopOptions& options;
    std::unique_ptr<GMainLoop, LoopDeleter> main_loop;
    std::unique_ptr<GDBusNodeInfo, NodeInfoDeleter> info;

    void quit() const { g_main_loop_quit(main_loop.get()); }
};

// GLib calls this before it requests the name, so the object is served by the time "ready" is
// printed. The introspection XML must parse and describe at least one interface.
void on_bus(GDBusConnection* connection, const gchar*, gpointer data) {
    auto* loop = static_cast<Loop*>(data);
    if (!loop->options.serve(connection, loop->info->interfaces[0])) loop->quit();
}

void on_name_acquired(GDBusConnection*, const gchar*, gpointer) { say("ready"); }

// Also called when there is no bus connection at all.
void on_name_lost(GDBusConnection*, const gchar*, gpointer data) {
    auto* loop = static_cast<Loop*>(data);
    say(loop->options.name_taken);
    loop->quit();
}

// Runs from the main loop, not inside the signal handler, so ordinary calls are allowed here.
gboolean on_signal(gpointer data) {
    static_cast<Loop*>(data)->quit();
    return G_SOURCE_REMOVE;
}

gboolean on_stdin(gint fd, GIOCondition, gpointer data) {
    auto* loop = static_cast<Loop*>(data);
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
        loop->quit();
        return G_SOURCE_REMOVE;
    }
    // Input comes in chunks, not lines: 300 waiting bytes may arrive as 256 and 44. The view is
    // valid only during the call.
    if (loop->options.on_input) loop->options.on_input(std::string_view(buffer, static_cast<std::size_t>(n)));
    return G_SOURCE_CONTINUE;
}

SourcePtr attach(GSource* source, GSourceFunc callback, Loop* loop) {
    g_source_set_callback(source, callback, loop, nullptr);
    g_source_attach(source, nullptr);
    return SourcePtr(source);
}

}  // namespace

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    // Standard output to a pipe is block-buffered; without the flush a waiting parent would not
    // see the line.
    std::fflush(stdout);
}

void run_bus_name_loop(const BusNameLoopOptions& options) {
    Loop loop{options, std::unique_ptr<GMainLoop, LoopDeleter>(g_main_loop_new(nullptr, FALSE)),
              std::unique_ptr<GDBusNodeInfo, NodeInfoDeleter>(g_dbus_node_info_new_for_xml(options.introspection, nullptr))};
    // Locals are destroyed in reverse order: the sources go first, then the name, and the Loop
    // last.
    const OwnedName owned(g_bus_own_name(G_BUS_TYPE_SESSION, options.name, G_BUS_NAME_OWNER_FLAGS_NONE, on_bus,
                                         on_name_acquired, on_name_lost, &loop, nullptr));
    const SourcePtr on_term = attach(g_unix_signal_source_new(SIGTERM), on_signal, &loop);
    const SourcePtr on_int = attach(g_unix_signal_source_new(SIGINT), on_signal, &loop);
    const SourcePtr input = attach(g_unix_fd_source_new(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR)),
                                   G_SOURCE_FUNC(on_stdin), &loop);
    g_main_loop_run(loop.main_loop.get());
}

}  // namespace vantrel::fakes
