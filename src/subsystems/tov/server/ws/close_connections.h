// Ending every registered connection at shutdown, and stopping one "/ws" connection's tasks.
#pragma once

#include "base/text/uuid.h"

namespace vantrel::tov {

// Ends every pending bridge request and every registered "/ws", "/agent", "/mcp" and
// "/ready" connection, in that order. Synchronous: it signals, it does not wait.
void close_all_connections();
// Aborts the writer task and every request task of one "/ws" connection.
void abort_connection_tasks(const Uuid& conn_id);

}  // namespace vantrel::tov
