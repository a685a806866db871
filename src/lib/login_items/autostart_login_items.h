// Login items as XDG autostart files: the program's item is
// $XDG_CONFIG_HOME/autostart/<name>.desktop, <name> being the running executable's file name;
// a legacy edition's item is the file of its legacy name in the same folder.
#pragma once

#include <filesystem>
#include <optional>

#include "lib/login_items/login_items.h"

namespace vantrel::login_items {

struct AutostartLocation {
    // The autostart folder; empty: $XDG_CONFIG_HOME/autostart, looked up at each call.
    std::filesystem::path folder;
    // The program to start; empty: the running executable (/proc/self/exe), looked up at each call.
    std::filesystem::path executable;
};

class AutostartLoginItems final : public LoginItems {
public:
    AutostartLoginItems() = default;
    explicit AutostartLoginItems(AutostartLocation location) : location_(std::move(location)) {}

    ErrorOr<void> configure_login_item(bool enabled) override;
    ErrorOr<void> disable_legacy_login_items() override;

    // The folder the items are written to.
    [[nodiscard]] std::filesystem::path folder() const;

private:
    AutostartLocation location_;
};

}  // namespace vantrel::login_items
