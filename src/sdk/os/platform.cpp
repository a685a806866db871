/*
 * Answers from a constant, with no service and no failing path.
 */
#include "sdk/os/handlers.h"

namespace vantrel::sdk::os::handlers {

dispatch::Reply platform(const dispatch::CommandCall&) { return json::Value("linux"); }

}  // namespace vantrel::sdk::os::handlers
