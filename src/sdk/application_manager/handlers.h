// The handlers of the application manager's commands, and their arguments.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include <boost/asio/awaitable.hpp>

#include "base/json/call_arguments.h"
#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::application_manager::handlers {

// Scans the application roots, allows the folders of local view pages in the asset protocol,
// replaces the registry and answers {"applications": [...], "diagnostics": [...]}.
boost::asio::awaitable<dispatch::Reply> discover(dispatch::CommandCall call);

// Tells every page that the applications changed ("application-manager://changed",
// {"removed": false}), unless a removal runs (it tells them itself when it ends).
dispatch::Reply refresh(const dispatch::CommandCall& call);

// The packages of the user's applications folder that can be uninstalled:
// [{"folder", "id", "name", "version", "icon"}, ...] sorted by name.
boost::asio::awaitable<dispatch::Reply> list(dispatch::CommandCall call);

struct RemoveArgs {
    std::string folder;
};

// Uninstalls the package in that folder of the user's applications folder: an application
// registered from it is stopped first (the main window's part, then its windows, terminals,
// processes and tray items), then the folder is deleted; "application-manager://changed"
// tells every page. Its saved data is kept.
boost::asio::awaitable<dispatch::Reply> remove(dispatch::CommandCall call, RemoveArgs args);

struct StoppedAcknowledgement {
    std::string request_id;
    std::optional<std::string> error;
};

// The main window's answer to a removal that waits for an application's processes to stop:
// handed to the waiting removal, once; an answer nobody waits for is dropped.
dispatch::Reply stopped(const dispatch::CommandCall& call, StoppedAcknowledgement args);

}  // namespace vantrel::sdk::application_manager::handlers

template <>
struct vantrel::json::Arguments<vantrel::sdk::application_manager::handlers::RemoveArgs> {
    using Args = sdk::application_manager::handlers::RemoveArgs;
    static constexpr auto fields = std::make_tuple(required("folder", &Args::folder));
};

template <>
struct vantrel::json::Arguments<vantrel::sdk::application_manager::handlers::StoppedAcknowledgement> {
    using Args = sdk::application_manager::handlers::StoppedAcknowledgement;
    static constexpr auto fields =
        std::make_tuple(required("requestId", &Args::request_id), optional("error", &Args::error));
};
