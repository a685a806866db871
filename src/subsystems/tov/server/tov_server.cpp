/*
 * Builds the server object by giving each of the four endpoint tables its log wording, shutdown
 * value and close order, with the one drain shared among them. The "/mcp" table alone sends the
 * close frame before the signal; the "/ready" table signals a reason instead of an empty Shutdown.
 */
#include "subsystems/tov/server/tov_server.h"

namespace vantrel::tov {

TovServer::TovServer() : TovServer(rt::watch<bool>(false), rt::watch<bool>(false)) {}

// Takes each watch as a pair because its sender and receiver are made together but end up in
// separate members; the delegating constructor gives the pairs names to move from. Both flags
// start false.
TovServer::TovServer(Flag shutdown_flag, Flag completion_flag)
    : clients({.name = "ws",
               .connections = "websocket connection(s)",
               .connection = "conn_id",
               .shutdown = Shutdown{},
               .order = CloseOrder::signal_first},
              drain),
      agents({.name = "agent",
              .connections = "agent websocket connection(s)",
              .connection = "agent conn_id",
              .shutdown = Shutdown{},
              .order = CloseOrder::signal_first},
             drain),
      mcps({.name = "mcp",
            .connections = "mcp websocket connection(s)",
            .connection = "mcp conn_id",
            .shutdown = Shutdown{},
            .order = CloseOrder::close_frame_first},
           drain),
      ready_waiters({.name = "ready",
                     .connections = "ready waiter(s)",
                     .connection = "ready waiter conn_id",
                     .shutdown = ReadySignal::server_shutdown,
                     .order = CloseOrder::signal_first},
                    drain),
      shutdown(std::move(shutdown_flag.first)),
      completion(std::move(completion_flag.first)),
      shutdown_kept_(std::move(shutdown_flag.second)),
      completion_kept_(std::move(completion_flag.second)) {}

}  // namespace vantrel::tov
