// Everything the local server keeps while it runs, in one object: the connection tables of its
// four socket endpoints and the drain of their loops, the "/mcp" requests that wait for a page's
// answer, the running commands, the registered browser origins, the agent sessions' shared
// tables, and the shutdown and completion flags. The program makes one and hands it down to
// every route and socket; tests make their own.
#pragma once

#include <string>
#include <utility>

#include "runtime/watch.h"
#include "subsystems/tov/agent/agent_registry.h"
#include "subsystems/tov/connection/concurrent_map.h"
#include "subsystems/tov/connection/connection_tables.h"
#include "subsystems/tov/connection/drain.h"
#include "subsystems/tov/server/http/request_guard.h"
#include "subsystems/tov/server/logic/running_commands.h"
#include "subsystems/tov/server/ws/mcp_socket.h"
#include "subsystems/tov/server/ws/ready_socket.h"

namespace vantrel::tov {

class TovServer {
public:
    TovServer();
    TovServer(const TovServer&) = delete;
    TovServer& operator=(const TovServer&) = delete;

    // Told whenever a connection loop of any endpoint starts or ends; made before the tables.
    ConnectionDrain drain;
    ConnectionTables<Shutdown> clients;           // "/ws"
    ConnectionTables<Shutdown> agents;            // "/agent"
    ConnectionTables<Shutdown> mcps;              // "/mcp"
    ConnectionTables<ReadySignal> ready_waiters;  // "/ready"
    // The "/mcp" requests that wait for their page's answer, by bridge request id.
    ConcurrentMap<std::string, BridgeResponseSender> bridge_requests;
    RunningCommands commands;
    AllowedOrigins origins;
    AgentRegistry agent;
    // Set once a stop is requested; the server task stops accepting when it changes.
    rt::WatchSender<bool> shutdown;
    // Set once the server task has ended.
    rt::WatchSender<bool> completion;

private:
    using Flag = std::pair<rt::WatchSender<bool>, rt::WatchReceiver<bool>>;
    TovServer(Flag shutdown_flag, Flag completion_flag);
    // A watch refuses a value while nobody receives it: these keep each flag's value, so a
    // wait that starts after the flag was set still sees it.
    rt::WatchReceiver<bool> shutdown_kept_;
    rt::WatchReceiver<bool> completion_kept_;
};

}  // namespace vantrel::tov
