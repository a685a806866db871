// What a command's handler is given besides its arguments: the command's name, the calling
// window, the services the program manages, and the executor its tasks run on.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>

#include "base/error.h"
#include "shell/dispatch/managed_services.h"

namespace vantrel::dispatch {

// Where the native commands run.
struct CommandEnvironment {
    std::shared_ptr<const shell::ManagedServices> services;
    boost::asio::any_io_executor executor;  // of the handlers that run as tasks
};

class CommandCall {
public:
    CommandCall(std::string command, std::string window, CommandEnvironment environment)
        : command_(std::move(command)), window_(std::move(window)), environment_(std::move(environment)) {}

    [[nodiscard]] const std::string& command() const { return command_; }
    // The label of the calling window. For a command that takes the window, the caller is
    // that window's only webview.
    [[nodiscard]] const std::string& window() const { return window_; }
    [[nodiscard]] const boost::asio::any_io_executor& executor() const { return environment_.executor; }

    // A service the handler cannot do without: when none of that type is managed, the call
    // fails with "command <c> needs the service <name>, which is not available".
    template <class T>
    ErrorOr<std::shared_ptr<T>> service(std::string_view name) const {
        auto found = find_service<T>();
        if (!found) return std::unexpected(missing_service(name));
        return found;
    }
    // A service the handler does without when it is not there; nullptr then.
    template <class T>
    [[nodiscard]] std::shared_ptr<T> find_service() const {
        return environment_.services ? environment_.services->get<T>() : nullptr;
    }

private:
    [[nodiscard]] Error missing_service(std::string_view name) const;

    std::string command_;
    std::string window_;
    CommandEnvironment environment_;
};

}  // namespace vantrel::dispatch
