// What the boot coordinator's commands and the exit handling need of the desktop
// application: its runtime, its windows by label, and exit requests. The shell's
// application handle provides it; tests give a fake.
#pragma once

#include <string>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "base/error.h"

namespace vantrel::boot {

class HostApplication {
public:
    virtual ~HostApplication() = default;

    // Where tasks of the program run.
    [[nodiscard]] virtual boost::asio::any_io_executor executor() = 0;
    // Asks the shell to exit with `code`; the request passes through the exit handling.
    virtual void request_exit(int code) = 0;

    [[nodiscard]] virtual bool has_window(std::string_view label) = 0;
    // Window operations, carried out on the main loop; the error is the shell's text.
    virtual boost::asio::awaitable<ErrorOr<void>> show_window(std::string label) = 0;
    virtual boost::asio::awaitable<ErrorOr<void>> focus_window(std::string label) = 0;
    virtual boost::asio::awaitable<ErrorOr<void>> hide_window(std::string label) = 0;

    // True only when the settings file reads and says "minimized".
    [[nodiscard]] virtual bool read_minimized() = 0;
};

}  // namespace vantrel::boot
