// One page call of a command that the program handles, as the shell hands it over.
#pragma once

#include <functional>
#include <string>

#include "base/json/node.h"
#include "shell/app_handle.h"
#include "shell/responder.h"

namespace vantrel::shell {

struct Invocation {
    std::string command;
    // Always an object, as the page's call text gave it (read it with json::CallArguments).
    json::Node args;
    std::string window_label;
    std::string webview_label;
    std::string url;  // the calling page's URL
    Responder responder;
    AppHandle app;
};

// Called on the main thread for every command that is not a shell command ("<area>|<name>").
// Returns false when it does not know the command (the call is then refused with
// texts::command_not_found); when it returns true, it has answered or kept the responder.
using InvokeHandler = std::function<bool(Invocation&)>;

}  // namespace vantrel::shell
