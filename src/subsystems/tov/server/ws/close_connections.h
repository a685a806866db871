// Ending every registered connection at shutdown.
#pragma once

namespace vantrel::tov {

class TovServer;

// Ends every pending bridge request, then every registered socket connection, endpoint by
// endpoint in the order of the route table. Synchronous: it signals, it does not wait.
void close_all_connections(TovServer& server);

}  // namespace vantrel::tov
