#include "sdk/window/handlers.h"
#include "sdk/window/window_services.h"
#include "sdk/window/window_texts.h"

namespace vantrel::sdk::window::handlers {

dispatch::Reply close(const dispatch::CommandCall& call, OwnWindow args) {
    const auto services = TRY(window_services(call));
    TRY(services.windows->ensure_window_owner(args.window_id, args.application_id));
    if (!services.shell->has_window(args.window_id)) return make_error(std::string(texts::not_available));
    // The entry goes when the shell reports the window's destruction.
    TRY(services.shell->close(args.window_id));
    return nullptr;
}

}  // namespace vantrel::sdk::window::handlers
