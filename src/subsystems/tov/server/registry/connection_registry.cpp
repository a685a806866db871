/*
 * Defines the accessors of the connection tables, the handler counters and the drain signal, each
 * returning a reference to its own function-local static. A change to a counter is announced
 * through the notify function, which wakes the waiters of that signal.
 */
#include "subsystems/tov/server/registry/connection_registry.h"

namespace vantrel::tov {

// The language makes the first call construct the static even when several threads arrive
// together; use of the table after that relies on the type's own locking.
#define VANTREL_TABLE(type, name) \
    type& name() {                \
        static type table;        \
        return table;             \
    }

VANTREL_TABLE(ConnTable<OutgoingSender>, ws_clients)
VANTREL_TABLE(ConnTable<ShutdownSender>, ws_shutdown_senders)
VANTREL_TABLE(ConnTable<TaskHandleAny>, ws_writer_tasks)
VANTREL_TABLE(ConnTable<RequestTasksPtr>, ws_request_tasks)
VANTREL_TABLE(ConnTable<ShutdownSender>, agent_shutdown_senders)
VANTREL_TABLE(ConnTable<OutgoingSender>, mcp_clients)
VANTREL_TABLE(ConnTable<ShutdownSender>, mcp_shutdown_senders)
VANTREL_TABLE(ConnTable<TaskHandleAny>, mcp_writer_tasks)
VANTREL_TABLE(ConnTable<RequestTasksPtr>, mcp_request_tasks)
using PendingBridgeTable = ConcurrentMap<std::string, BridgeResponseSender>;
// The alias is needed because the preprocessor would split the map's two template arguments at
// their comma.
VANTREL_TABLE(PendingBridgeTable, pending_bridge_requests)
VANTREL_TABLE(ConnTable<OutgoingSender>, ready_waiters)
VANTREL_TABLE(ConnTable<ReadySignalSender>, ready_shutdown_senders)
VANTREL_TABLE(HandlerCounters, handler_counters)
VANTREL_TABLE(rt::Notify, handler_drain_signal)

#undef VANTREL_TABLE

void notify_handler_change() { handler_drain_signal().notify_all(); }

}  // namespace vantrel::tov
