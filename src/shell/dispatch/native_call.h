// One page-to-native call, as the shell's bridge hands it over: the shell's own commands and the
// program's alike.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/json/call_arguments.h"
#include "base/json/value.h"
#include "shell/dispatch/command_access.h"

namespace vantrel::dispatch {

// Takes exactly one reply; callable from any thread.
class CallResponder {
public:
    virtual ~CallResponder() = default;
    // Objects reach the page with their members in the value's order.
    virtual void resolve(json::OrderedValue value) = 0;
    virtual void reject(std::string text) = 0;
};

struct NativeCall {
    std::string command;
    // As the page sent them: positions in the reader's texts point into the page's call.
    json::CallBody arguments;
    std::string webview_label;
    std::string window_label;
    // False when the calling window holds other webviews besides the caller.
    bool sole_webview_of_window = true;
    std::shared_ptr<CallResponder> responder;
    std::string url;  // the calling page's URL
    // The scopes of the command-access entries that admitted a shell command ("<area>|<name>").
    std::vector<shell::CommandScope> scopes;
};

}  // namespace vantrel::dispatch
