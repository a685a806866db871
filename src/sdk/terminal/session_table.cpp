/*
 * Keeps the running sessions under one mutex and hands out shared pointers, so a caller can go on
 * using a session that has been removed here meanwhile. For a complete bulk stop, call
 * begin_shutdown before all: an insert that gets the lock first is in the copy, and a later one is
 * refused.
 */
#include "sdk/terminal/session_table.h"

namespace vantrel::sdk::terminal {

bool SessionTable::insert(std::uint64_t id, std::shared_ptr<TerminalSession> session) {
    std::lock_guard lock(mutex_);
    if (shutting_down_.load()) return false;
    sessions_.emplace(id, std::move(session));
    return true;
}

void SessionTable::remove(std::uint64_t id) {
    // Locals are destroyed in reverse order, so this one, declared before the lock, drops its
    // reference after the mutex is free.
    std::shared_ptr<TerminalSession> removed;  // released outside the lock
    std::lock_guard lock(mutex_);
    if (auto it = sessions_.find(id); it != sessions_.end()) {
        removed = std::move(it->second);
        sessions_.erase(it);
    }
}

std::shared_ptr<TerminalSession> SessionTable::find(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(id);
    return it == sessions_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TerminalSession>> SessionTable::all() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<TerminalSession>> copied;
    for (const auto& [id, session] : sessions_) copied.push_back(session);
    return copied;
}

std::vector<std::shared_ptr<TerminalSession>> SessionTable::owned_by(std::string_view application_id) const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<TerminalSession>> copied;
    for (const auto& [id, session] : sessions_)
        if (session->owner() == application_id) copied.push_back(session);
    return copied;
}

}  // namespace vantrel::sdk::terminal
