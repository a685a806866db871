/*
 * Builds the error frame that tells the page why a request of its own failed.
 */
#include "subsystems/tov/agent/client_messages/bridge_requests.h"

#include <string>

namespace vantrel::tov {

json::Value bridge_error_frame(std::string_view message) {
    return json::Value{{"message", std::string(message)}, {"type", "bridge/error"}};
}

}  // namespace vantrel::tov
