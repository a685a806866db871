// The handlers of the SDK's file-system commands, and their arguments.
#pragma once

#include <string>
#include <tuple>

#include <boost/asio/awaitable.hpp>

#include "base/json/call_arguments.h"
#include "shell/dispatch/command_row.h"
#include "sdk/application_request.h"
#include "sdk/fs/file_request.h"

namespace vantrel::sdk::fs::handlers {

// The arguments of the commands that name nothing but the calling application.
struct ApplicationOnly {
    std::string application_id;
};

// The arguments of the commands that name one path.
using FileCommand = ApplicationRequest<FileRequest>;

using RenameCommand = ApplicationRequest<RenameRequest>;

// The user's local data folder ($XDG_DATA_HOME, else ~/.local/share), as UTF-8 text.
dispatch::Reply data_local_path(const dispatch::CommandCall& call, ApplicationOnly args);

// The file commands below expand the request's path for the application (after the row has
// checked "fs:readWrite") and do their work on the blocking pool.

// The file's text, which must be UTF-8.
boost::asio::awaitable<dispatch::Reply> read_text(dispatch::CommandCall call, FileCommand args);
// Replaces the file's content by the request's contents; {"written": true}.
boost::asio::awaitable<dispatch::Reply> write_text(dispatch::CommandCall call, FileCommand args);
// Whether the path names something, links followed; never fails once expanded.
boost::asio::awaitable<dispatch::Reply> exists(dispatch::CommandCall call, FileCommand args);
// The folder's entries, sorted by their lower-case names.
boost::asio::awaitable<dispatch::Reply> read_dir(dispatch::CommandCall call, FileCommand args);
// Makes the folder and the missing ones above it; {"created": true, "path": the path}.
boost::asio::awaitable<dispatch::Reply> mkdir(dispatch::CommandCall call, FileCommand args);
// Renames "from" to "to" (each expanded, "from" first) in one system call;
// {"from": ..., "renamed": true, "to": ...}.
boost::asio::awaitable<dispatch::Reply> rename(dispatch::CommandCall call, RenameCommand args);
// Removes the folder with everything in it, links not followed; a link at the path is removed
// itself. The root folder and the home folder are never removed. {"path": ..., "removed": true}.
boost::asio::awaitable<dispatch::Reply> remove_dir(dispatch::CommandCall call, FileCommand args);
// Runs the desktop opener on an existing path and waits for it; {"opened": true}.
boost::asio::awaitable<dispatch::Reply> open(dispatch::CommandCall call, FileCommand args);
// Whether the code editor's command is found (see code_editor.h).
boost::asio::awaitable<dispatch::Reply> code_available(dispatch::CommandCall call, ApplicationOnly args);
// Starts the code editor on an existing path without waiting for it; {"opened": true}.
boost::asio::awaitable<dispatch::Reply> open_in_code(dispatch::CommandCall call, FileCommand args);

}  // namespace vantrel::sdk::fs::handlers

template <>
struct vantrel::json::Arguments<vantrel::sdk::fs::handlers::ApplicationOnly> {
    static constexpr auto fields =
        std::make_tuple(required("applicationId", &sdk::fs::handlers::ApplicationOnly::application_id));
};
