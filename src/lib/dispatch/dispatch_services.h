// The services the dispatcher hands to command handlers. A service that is not there
// (the set-up step has not registered it yet) fails the commands that take it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "boot/boot_coordinator.h"
#include "boot/host_application.h"
#include "lib/login_items/login_items.h"
#include "lib/settings/settings_manager.h"
#include "packages/application/package_manager.h"

namespace vantrel::dispatch {

struct DispatchServices {
    boot::HostApplication* app = nullptr;
    boot::BootCoordinator* coordinator = nullptr;
    const settings::SettingsManager* settings = nullptr;
    login_items::LoginItems* login_items = nullptr;
    packages::ApplicationPackageManager* package_manager = nullptr;
    const packages::PermissionCheck* permissions = nullptr;
    // Delivers a desktop notification on a task of its own; reports nothing back.
    std::function<void(std::string title, std::string body)> show_notification;
    // Emits a native event to every page.
    std::function<ErrorOr<void>(std::string_view event, nlohmann::json payload)> emit_to_all;
};

}  // namespace vantrel::dispatch
