// One page call of a command that the program handles, as the shell hands it over.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/app_handle.h"
#include "shell/responder.h"

namespace vantrel::shell {

struct Invocation {
    std::string command;
    nlohmann::json args = nlohmann::json::object();  // always an object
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
