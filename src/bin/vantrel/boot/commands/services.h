// The managed services the program's own commands take, by the names their failures give.
#pragma once

#include <memory>
#include <string_view>

#include "bin/vantrel/boot/boot_coordinator.h"
#include "bin/vantrel/boot/host_application.h"
#include "shell/dispatch/command_row.h"

namespace vantrel::boot {

inline ErrorOr<std::shared_ptr<HostApplication>> host_application(const dispatch::CommandCall& call) {
    return call.service<HostApplication>("application handle");
}

inline ErrorOr<std::shared_ptr<BootCoordinator>> boot_coordinator(const dispatch::CommandCall& call) {
    return call.service<BootCoordinator>("BootCoordinator");
}

// Runs one of the coordinator's inline commands for the calling window; answers null.
using CoordinatorCommand = ErrorOr<void> (*)(BootCoordinator&, HostApplication&, std::string_view caller_label);
inline dispatch::Reply run_for_window(const dispatch::CommandCall& call, CoordinatorCommand command) {
    auto app = TRY(host_application(call));
    auto coordinator = TRY(boot_coordinator(call));
    TRY(command(*coordinator, *app, call.window()));
    return json::Value(nullptr);
}

}  // namespace vantrel::boot
