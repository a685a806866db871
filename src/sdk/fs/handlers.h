// The handlers of the SDK's file-system commands, and their arguments.
#pragma once

#include <string>
#include <tuple>

#include <boost/asio/awaitable.hpp>

#include "base/json/call_arguments.h"
#include "lib/dispatch/command_row.h"
#include "sdk/fs/file_request.h"

namespace vantrel::sdk::fs::handlers {

struct DataLocalPath {
    std::string application_id;
};

// The arguments of the commands that name one path.
struct FileCommand {
    std::string application_id;
    FileRequest request;
};

// The user's local data folder ($XDG_DATA_HOME, else ~/.local/share), as UTF-8 text.
dispatch::Reply data_local_path(const dispatch::CommandCall& call, DataLocalPath args);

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

}  // namespace vantrel::sdk::fs::handlers

template <>
struct vantrel::json::Arguments<vantrel::sdk::fs::handlers::DataLocalPath> {
    static constexpr auto fields = std::make_tuple(required("applicationId", &sdk::fs::handlers::DataLocalPath::application_id));
};

template <>
struct vantrel::json::Arguments<vantrel::sdk::fs::handlers::FileCommand> {
    using Args = sdk::fs::handlers::FileCommand;
    static constexpr auto fields =
        std::make_tuple(required("applicationId", &Args::application_id), required("request", &Args::request));
};
