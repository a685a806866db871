#include "sdk/window/application_window_service.h"

namespace vantrel::sdk::window {

ErrorOr<std::vector<std::string>> ApplicationWindowService::application_window_ids(std::string_view) const {
    return std::vector<std::string>{};
}

}  // namespace vantrel::sdk::window
