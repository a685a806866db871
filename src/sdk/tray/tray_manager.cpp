#include "sdk/tray/tray_manager.h"

namespace vantrel::sdk::tray {

ErrorOr<void> TrayManager::set_application_items(std::string_view, std::string_view, std::vector<ApplicationTrayItem>) {
    return {};
}

}  // namespace vantrel::sdk::tray
