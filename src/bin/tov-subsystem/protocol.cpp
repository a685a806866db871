/*
 * Builds the control messages, writes them to the host as lines and parses the commands that come
 * back. Every line goes out through emit_control_message, which logs the event, flushes the log
 * and only then writes under the lock. The message builders just return values, so the order of
 * starting, ready and stopped is up to the caller.
 */
#include "bin/tov-subsystem/protocol.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "bin/tov-subsystem/log_categories.h"

namespace vantrel::tov {

namespace {

// Atomic because set_control_output_fd stores it without taking the output lock.
std::atomic<int> output_fd{STDOUT_FILENO};

std::recursive_mutex& output_lock() {
    static std::recursive_mutex m;
    return m;
}

// Goes on after a short write, so one line may take several calls; the caller holds the output
// lock across them, or another thread's line could land in between.
ErrorOr<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return make_error(Error::from_errno(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace

void set_control_output_fd(int fd) { output_fd.store(fd); }

std::string control_line(const json::Value& message) { return json::write(message); }

ErrorOr<void> emit_control_message(const json::Value& message) {
    // Only the event's name goes to the log; a message whose "event" is absent or not a string is
    // still sent, and logged as "unknown".
    std::string event = "unknown";
    if (auto it = message.find("event"); it != message.end() && it->is_string()) event = it->get<std::string>();
    log::info(kControlLog, "TOV subsystem control message",
              {{"direction", "sent"}, {"peer", "subsystem-host"}, {"message_type", event}});
    // The host reads a control message as "what was logged before it is out".
    log::flush();
    std::lock_guard lock(output_lock());
    // Written whole in one call where possible, so the line leaves the process at once.
    return write_all(output_fd.load(), control_line(message) + "\n");
}

ErrorOr<void> emit_fatal_error(std::string_view text) {
    return emit_control_message(json::Value{{"event", "error"}, {"fatal", true}, {"message", std::string(text)}});
}

json::Value starting_message() { return {{"event", "starting"}, {"subsystem", "tov"}}; }
json::Value status_message() { return {{"event", "status"}, {"message", "loading configuration"}}; }
json::Value ready_message(std::string_view http_address) {
    return {{"event", "ready"},
            {"http", std::string(http_address)},
            {"websocket", json::Value::array({"/ws", "/agent", "/mcp", "/ready"})}};
}
json::Value stopping_message() { return {{"event", "stopping"}}; }
json::Value stopped_message() { return {{"code", 0}, {"event", "stopped"}}; }

// The event's name is not compared with any list here, so the caller has to deal with names it
// does not know.
ErrorOr<SubsystemCommand> parse_subsystem_command(std::string_view line) {
    return json::read<SubsystemCommand>(line);
}

}  // namespace vantrel::tov
