#include "sdk/window/handlers.h"
#include "sdk/window/window_services.h"

namespace vantrel::sdk::window::handlers {

dispatch::Reply close_all(const dispatch::CommandCall& call, ApplicationWindows args) {
    const auto services = TRY(window_services(call));
    // A copy: each window leaves the record as it ends.
    for (const auto& id : TRY(services.windows->application_window_ids(args.application_id))) {
        if (!services.shell->has_window(id)) continue;
        TRY(services.shell->close(id));
    }
    return nullptr;
}

}  // namespace vantrel::sdk::window::handlers
