/*
 * Gathers the connection tables of the socket routes for the shutdown; routes whose socket is null
 * are passed over.
 */
#include "subsystems/tov/server/ws/socket_endpoint.h"

#include "subsystems/tov/server/http/router.h"

namespace vantrel::tov {

std::vector<EndpointTables*> socket_endpoint_tables(TovServer& server) {
    std::vector<EndpointTables*> tables;
    for (const auto& route : kRoutes)
        if (route.socket != nullptr) tables.push_back(&route.socket->tables(server));
    return tables;
}

}  // namespace vantrel::tov
