// Login items that record what the settings store asks of them and fail when told to.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/login_items/login_items.h"

namespace vantrel::settings {

class RecordingLoginItems final : public login_items::LoginItems {
public:
    ErrorOr<void> configure_login_item(bool enabled) override {
        calls.push_back(enabled ? "enable" : "disable");
        if (configure_error) return make_error(*configure_error);
        return {};
    }
    ErrorOr<void> disable_legacy_login_items() override {
        calls.push_back("disable legacy");
        if (legacy_error) return make_error(*legacy_error);
        return {};
    }

    std::vector<std::string> calls;
    std::optional<std::string> configure_error;
    std::optional<std::string> legacy_error;
};

}  // namespace vantrel::settings
