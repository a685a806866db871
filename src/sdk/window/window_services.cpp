#include "sdk/window/window_services.h"

namespace vantrel::sdk::window {

ErrorOr<WindowServices> window_services(const dispatch::CommandCall& call) {
    return WindowServices{TRY(call.service<ApplicationWindowService>("ApplicationWindowService")),
                          TRY(call.service<WindowShell>("WindowShell"))};
}

}  // namespace vantrel::sdk::window
