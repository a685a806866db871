// What a command's handler is given besides its arguments: the command's name, the calling
// webview and window, the one responder of the call, the services the program manages, and the
// executor its tasks run on.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>

#include "base/error.h"
#include "shell/dispatch/managed_services.h"
#include "shell/dispatch/native_call.h"

namespace vantrel::dispatch {

// Where the native commands run.
struct CommandEnvironment {
    std::shared_ptr<const shell::ManagedServices> services;
    boost::asio::any_io_executor executor;  // of the handlers that run as tasks
};

class CommandCall {
public:
    // `call`'s arguments have been taken out of it: the row reads them.
    CommandCall(NativeCall call, CommandEnvironment environment)
        : call_(std::move(call)), environment_(std::move(environment)) {}

    [[nodiscard]] const std::string& command() const { return call_.command; }
    // The label of the calling window. For a command that takes the window, the caller is
    // that window's only webview.
    [[nodiscard]] const std::string& window() const { return call_.window_label; }
    [[nodiscard]] const std::string& webview() const { return call_.webview_label; }
    [[nodiscard]] const std::string& url() const { return call_.url; }
    [[nodiscard]] const std::vector<shell::CommandScope>& scopes() const { return call_.scopes; }
    // Where the call's one answer goes; a handler that answers later keeps it.
    [[nodiscard]] const std::shared_ptr<CallResponder>& responder() const { return call_.responder; }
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

    NativeCall call_;
    CommandEnvironment environment_;
};

}  // namespace vantrel::dispatch
