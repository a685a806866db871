// The handler of the tray command, and its arguments. The row has checked "tray:contribute"
// before the handler runs.
#pragma once

#include <string>
#include <tuple>

#include <boost/asio/awaitable.hpp>

#include "base/json/call_arguments.h"
#include "shell/dispatch/command_row.h"
#include "sdk/application_request.h"
#include "sdk/tray/tray_items.h"

namespace vantrel::sdk::tray::handlers {

using SetItemsCommand = ApplicationRequest<SetApplicationTrayItemsRequest>;

// Replaces the application's items in the tray menu, under its display name; null.
boost::asio::awaitable<dispatch::Reply> set_items(dispatch::CommandCall call, SetItemsCommand args);

}  // namespace vantrel::sdk::tray::handlers
