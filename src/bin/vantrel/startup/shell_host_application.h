// The boot coordinator's and the exit handling's view of the desktop application, over the
// shell's application handle.
#pragma once

#include <filesystem>

#include "bin/vantrel/boot/host_application.h"
#include "shell/app_handle.h"

namespace vantrel::startup {

class ShellHostApplication final : public boot::HostApplication {
public:
    explicit ShellHostApplication(shell::AppHandle app) : app_(std::move(app)) {}

    boost::asio::any_io_executor executor() override;
    void request_exit(int code) override;
    bool has_window(std::string_view label) override;
    boost::asio::awaitable<ErrorOr<void>> show_window(std::string label) override;
    boost::asio::awaitable<ErrorOr<void>> focus_window(std::string label) override;
    boost::asio::awaitable<ErrorOr<void>> hide_window(std::string label) override;
    bool read_minimized() override;

    [[nodiscard]] const shell::AppHandle& app() const { return app_; }

private:
    shell::AppHandle app_;
};

}  // namespace vantrel::startup
