/*
 * Translates a shell invocation into the dispatcher's own call type. The command, arguments and
 * labels go into a NativeCall with a ShellResponder, through which the answer travels back to the
 * shell. The app's services and executor go along as the environment.
 */
#include "lib/shell_dispatch/native_command_bridge.h"

#include "shell/dispatch/dispatcher.h"
#include "runtime/runtime.h"

namespace vantrel::dispatch {

namespace {

// Keeps a responder of its own and is held by a shared pointer, so an answer does not depend on
// the invocation still existing.
class ShellResponder final : public CallResponder {
public:
    explicit ShellResponder(shell::Responder responder) : responder_(std::move(responder)) {}
    void resolve(json::OrderedValue value) override { responder_.resolve(std::move(value)); }
    void reject(std::string text) override { responder_.reject(std::move(text)); }

private:
    shell::Responder responder_;
};

}  // namespace

// Moves the arguments out of the invocation, so the caller must not rely on them afterwards, even
// when the result is false.
bool dispatch_invocation(const CommandTable& table, shell::Invocation& invocation) {
    NativeCall call{
        .command = invocation.command,  // the shell's not-found reply still names it
        .arguments = std::move(invocation.args),
        .webview_label = invocation.webview_label,
        .window_label = invocation.window_label,
        .sole_webview_of_window = invocation.webview_label == invocation.window_label,
        .responder = std::make_shared<ShellResponder>(invocation.responder),
    };
    const CommandEnvironment environment{invocation.app.managed_services(),
                                                   invocation.app.runtime().executor()};
    return dispatch_native_command(table, std::move(call), environment);
}

}  // namespace vantrel::dispatch
