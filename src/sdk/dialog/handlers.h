// The handler of the SDK's file dialog command, and its arguments.
#pragma once

#include <string>
#include <tuple>

#include <boost/asio/awaitable.hpp>

#include "base/json/call_arguments.h"
#include "shell/dispatch/command_row.h"
#include "sdk/application_request.h"
#include "sdk/dialog/file_dialog_request.h"

namespace vantrel::sdk::dialog::handlers {

using OpenDialog = ApplicationRequest<FileDialogRequest>;

// Checks the request (the row has checked "dialog:open"), shows the panel over the calling
// window and waits for it without holding a thread: null when it was cancelled, else the list
// of the chosen paths.
boost::asio::awaitable<dispatch::Reply> open(dispatch::CommandCall call, OpenDialog args);

}  // namespace vantrel::sdk::dialog::handlers
