// The process-wide tables of the server's socket connections, keyed by connection id
// (and, for pending bridge requests, by bridge request id), the four handler counters and
// the wake-all signal that tells the drain wait that a counter changed.
//
// Every table is created on first use and never destroyed; connection loops insert their
// entries at connect and remove them at cleanup; the shutdown removes the entries of every
// connection and signals each loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "base/text/uuid.h"
#include "runtime/channel.h"
#include "runtime/notify.h"
#include "runtime/oneshot.h"
#include "runtime/task.h"
#include "subsystems/tov/connection/concurrent_map.h"
#include "subsystems/tov/connection/request_tasks.h"
#include "subsystems/tov/server/models/bridge.h"
#include "subsystems/tov/connection/ws_message.h"

namespace vantrel::tov {

// Carries nothing: firing it ends a /ws, /mcp or /agent connection loop.
struct Shutdown {};
// Why a /ready waiter is released.
enum class ReadySignal { notified, server_shutdown };

using OutgoingSender = rt::Sender<WsMessage>;
using OutgoingReceiver = rt::Receiver<WsMessage>;
using ShutdownSender = rt::OneshotSender<Shutdown>;
using ShutdownReceiver = rt::OneshotReceiver<Shutdown>;
using ReadySignalSender = rt::OneshotSender<ReadySignal>;
using BridgeResponseSender = rt::OneshotSender<ClientBridgeResponse>;
using TaskHandleAny = rt::TaskHandle<void>;

template <class V>
using ConnTable = ConcurrentMap<Uuid, V, UuidHash>;

ConnTable<OutgoingSender>& ws_clients();
ConnTable<ShutdownSender>& ws_shutdown_senders();
ConnTable<TaskHandleAny>& ws_writer_tasks();
ConnTable<RequestTasksPtr>& ws_request_tasks();
ConnTable<ShutdownSender>& agent_shutdown_senders();
ConnTable<OutgoingSender>& mcp_clients();
ConnTable<ShutdownSender>& mcp_shutdown_senders();
ConnTable<TaskHandleAny>& mcp_writer_tasks();
ConnTable<RequestTasksPtr>& mcp_request_tasks();
ConcurrentMap<std::string, BridgeResponseSender>& pending_bridge_requests();
ConnTable<OutgoingSender>& ready_waiters();
ConnTable<ReadySignalSender>& ready_shutdown_senders();

struct HandlerCounters {
    std::atomic<std::uint64_t> ws{0};
    std::atomic<std::uint64_t> agent{0};
    std::atomic<std::uint64_t> mcp{0};
    std::atomic<std::uint64_t> ready{0};
};
HandlerCounters& handler_counters();
rt::Notify& handler_drain_signal();
void notify_handler_change();

// Keeps an endpoint's handler counter up for the life of a connection loop: the first
// action of the loop (before its id is made) and the last (after its entries are gone).
class HandlerCount {
public:
    explicit HandlerCount(std::atomic<std::uint64_t>& counter) : counter_(counter) {
        counter_.fetch_add(1);
        notify_handler_change();
    }
    ~HandlerCount() {
        counter_.fetch_sub(1);
        notify_handler_change();
    }
    HandlerCount(const HandlerCount&) = delete;
    HandlerCount& operator=(const HandlerCount&) = delete;

private:
    std::atomic<std::uint64_t>& counter_;
};

}  // namespace vantrel::tov
