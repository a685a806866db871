/*
 * Empties the pending bridge requests, then closes the tables of the socket routes one after
 * another.
 */
#include "subsystems/tov/server/ws/close_connections.h"

#include <fmt/format.h>

#include "subsystems/tov/server/log_categories.h"
#include "subsystems/tov/server/tov_server.h"
#include "subsystems/tov/server/ws/socket_endpoint.h"

namespace vantrel::tov {

void close_all_connections(TovServer& server) {
    auto& pending = server.bridge_requests;
    // The count is read before the clear empties the map; with nothing pending, no line is logged.
    if (auto count = pending.size(); count != 0)
        log::info(kSocketLog, fmt::format("WS_SHUTDOWN: clearing {} pending bridge request(s)", count));
    pending.clear();

    for (auto* tables : socket_endpoint_tables(server)) tables->close_all();
}

}  // namespace vantrel::tov
