// One page-to-native call, from the bridge to its handler: the command's name and arguments,
// the calling page, the call's one responder, the services the program manages, and the
// executor its tasks run on. The shell's own commands and the program's alike.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "base/error.h"
#include "base/json/call_arguments.h"
#include "base/json/value.h"
#include "shell/dispatch/command_access.h"
#include "shell/dispatch/managed_services.h"

namespace vantrel::dispatch {

// Takes exactly one reply; callable from any thread.
class CallResponder {
public:
    virtual ~CallResponder() = default;
    // Objects reach the page with their members in the value's order.
    virtual void resolve(json::OrderedValue value) = 0;
    virtual void reject(std::string text) = 0;
};

// Where the native commands run.
struct CommandEnvironment {
    std::shared_ptr<const shell::ManagedServices> services;
    boost::asio::any_io_executor executor;  // of the handlers that run as tasks
};

// The page a call comes from.
struct CallingPage {
    std::string webview_label;
    std::string window_label;
    // False when the calling window holds other webviews besides the caller.
    bool sole_webview_of_window = true;
    std::string url;  // the page's current URL
};

class CommandCall {
public:
    // `arguments` as the page sent them: positions in the reader's texts point into the
    // page's call.
    CommandCall(std::string command, json::CallBody arguments, CallingPage page,
                std::shared_ptr<CallResponder> responder, CommandEnvironment environment)
        : command_(std::move(command)),
          arguments_(std::move(arguments)),
          page_(std::move(page)),
          responder_(std::move(responder)),
          environment_(std::move(environment)) {}

    [[nodiscard]] const std::string& command() const { return command_; }
    // The label of the calling window. For a command that takes the window, the caller is
    // that window's only webview.
    [[nodiscard]] const std::string& window() const { return page_.window_label; }
    [[nodiscard]] const std::string& webview() const { return page_.webview_label; }
    [[nodiscard]] bool sole_webview_of_window() const { return page_.sole_webview_of_window; }
    [[nodiscard]] const std::string& url() const { return page_.url; }
    // The scopes of the command-access entries that admitted a shell command ("<area>|<name>").
    [[nodiscard]] const std::vector<shell::CommandScope>& scopes() const { return scopes_; }
    // Where the call's one answer goes; a handler that answers later keeps it.
    [[nodiscard]] const std::shared_ptr<CallResponder>& responder() const { return responder_; }
    [[nodiscard]] const boost::asio::any_io_executor& executor() const { return environment_.executor; }

    // The command access admitted the call with these scopes.
    void admit(std::vector<shell::CommandScope> scopes) { scopes_ = std::move(scopes); }
    // The arguments, taken once by the command's row, which reads them.
    [[nodiscard]] json::CallBody take_arguments() { return std::move(arguments_); }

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
    json::CallBody arguments_;
    CallingPage page_;
    std::vector<shell::CommandScope> scopes_;
    std::shared_ptr<CallResponder> responder_;
    CommandEnvironment environment_;
};

}  // namespace vantrel::dispatch
