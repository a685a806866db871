// How a removal closes the windows of an application: at once, without a close request that
// the page could refuse. The program manages one over the shell; tests give their own.
#pragma once

#include <string_view>

#include "base/error.h"
#include "shell/app_handle.h"

namespace vantrel::sdk::application_manager {

class WindowDestroyer {
public:
    virtual ~WindowDestroyer() = default;
    // False when there is no window of that label; the shell's text when destruction fails.
    virtual ErrorOr<bool> destroy(std::string_view label) = 0;
};

class ShellWindowDestroyer final : public WindowDestroyer {
public:
    explicit ShellWindowDestroyer(shell::AppHandle app) : app_(std::move(app)) {}
    ErrorOr<bool> destroy(std::string_view label) override;

private:
    shell::AppHandle app_;
};

}  // namespace vantrel::sdk::application_manager
