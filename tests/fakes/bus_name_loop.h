// The main loop that the fake desktop peers share: owns one well-known name on the session bus,
// lets the fake serve its object there, says "ready" once the name is ours, and runs until SIGTERM,
// SIGINT or the end of standard input.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <string_view>

namespace vantrel::fakes {

// Writes `line` and a line feed on standard output, flushed at once: tests wait for these lines.
void say(const std::string& line);

struct BusNameLoopOptions {
    // The well-known name to own.
    const char* name = nullptr;
    // Introspection XML whose first interface is the one the fake serves.
    const char* introspection = nullptr;
    // The line said when someone else has the name; the loop then ends.
    std::string name_taken;
    // Called once the bus connection is there, to register the fake's object with that interface.
    // Returning false ends the loop.
    std::function<bool(GDBusConnection*, GDBusInterfaceInfo*)> serve;
    // The bytes of standard input as they arrive; when unset, input is read and dropped.
    std::function<void(std::string_view)> on_input;
};

// Runs the loop; returns once it has ended and the name is given back.
void run_bus_name_loop(const BusNameLoopOptions& options);

}  // namespace vantrel::fakes
