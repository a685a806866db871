/*
 * Answers false, not an error, for a window the application does not own, and asks the shell only
 * about owned ones.
 */
#include "sdk/window/handlers.h"
#include "sdk/window/window_services.h"

namespace vantrel::sdk::window::handlers {

dispatch::Reply exists(const dispatch::CommandCall& call, OwnWindow args) {
    const auto services = TRY(window_services(call));
    if (!services.windows->ensure_window_owner(args.window_id, args.application_id)) return false;
    return services.shell->has_window(args.window_id);
}

}  // namespace vantrel::sdk::window::handlers
