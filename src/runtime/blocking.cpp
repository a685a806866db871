/*
 * Keeps the process's blocking executor in one mutex-guarded slot; the getters return copies, so
 * the lock is released before any work is posted.
 */
#include "runtime/blocking.h"

#include <string>

namespace vantrel::rt {

namespace {

struct BlockingSlot {
    std::mutex mutex;
    std::optional<asio::any_io_executor> executor;
};

BlockingSlot& blocking_slot() {
    static BlockingSlot slot;
    return slot;
}

}  // namespace

void set_blocking_executor(asio::any_io_executor executor) {
    auto& slot = blocking_slot();
    std::lock_guard lock(slot.mutex);
    slot.executor = std::move(executor);
}

std::optional<asio::any_io_executor> blocking_executor_if_set() {
    auto& slot = blocking_slot();
    std::lock_guard lock(slot.mutex);
    // Covers both kinds of unset: no executor stored, or an empty one.
    if (!slot.executor || !*slot.executor) return std::nullopt;
    return *slot.executor;
}

// Precondition: set_blocking_executor has run, since the slot is dereferenced unchecked.
asio::any_io_executor blocking_executor() {
    auto& slot = blocking_slot();
    std::lock_guard lock(slot.mutex);
    return *slot.executor;
}

Error detail::blocking_join_error(boost::system::error_code ec) {
    return Error("Join error: " + (ec ? ec.message() : std::string("job was dropped")));
}

}  // namespace vantrel::rt
