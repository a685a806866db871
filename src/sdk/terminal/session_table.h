// The process-wide table of running sessions under their terminal ids, the id counter, the flag
// that refuses starts once the program exits, and where the sessions' events go. Shared with
// each session's reader and waiter threads, which may outlive a command.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "sdk/terminal/terminal_event.h"
#include "sdk/terminal/terminal_session.h"

namespace vantrel::sdk::terminal {

class SessionTable {
public:
    explicit SessionTable(TerminalEventSink sink) : sink_(std::move(sink)) {}

    // 1, 2, 3 ...; never the same twice.
    std::uint64_t take_id() { return next_id_.fetch_add(1); }

    // Adds the session unless the program is exiting (then false, and nothing is added); checked
    // under the lock that bulk stops copy the table in, so no session escapes them.
    bool insert(std::uint64_t id, std::shared_ptr<TerminalSession> session);
    void remove(std::uint64_t id);
    [[nodiscard]] std::shared_ptr<TerminalSession> find(std::uint64_t id) const;

    // From now on every insert is refused.
    void begin_shutdown() { shutting_down_.store(true); }
    [[nodiscard]] std::vector<std::shared_ptr<TerminalSession>> all() const;
    [[nodiscard]] std::vector<std::shared_ptr<TerminalSession>> owned_by(std::string_view application_id) const;

    // `taken`: see TerminalEventSink.
    ErrorOr<void> emit(std::string payload_json, dispatch::EventTaken taken = {}) const {
        return sink_(std::move(payload_json), std::move(taken));
    }

private:
    const TerminalEventSink sink_;
    std::atomic<std::uint64_t> next_id_{1};
    std::atomic<bool> shutting_down_{false};
    mutable std::mutex mutex_;
    std::map<std::uint64_t, std::shared_ptr<TerminalSession>> sessions_;
};

}  // namespace vantrel::sdk::terminal
