// The handlers of the storage commands, and their arguments. Each application keeps JSON values
// under keys of its own, a file per key (see storage_file.h); the row has checked
// "storage:readWrite" before a handler runs.
#pragma once

#include <string>
#include <tuple>

#include <boost/asio/awaitable.hpp>

#include "base/json/call_arguments.h"
#include "base/json/node.h"
#include "base/json/value.h"
#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::storage::handlers {

struct ReadCommand {
    std::string application_id;
    std::string key;
};

struct WriteCommand {
    std::string application_id;
    std::string key;
    // As the call carries it (a large value unread, as the page's text), written to the file
    // without another tree; null stands for a value the application did not give.
    json::Node value;
};

// The key's stored value, or null when the key has no regular file.
boost::asio::awaitable<dispatch::Reply> read(dispatch::CommandCall call, ReadCommand args);
// Replaces the key's file by the value in the pretty form; {"written": true}.
boost::asio::awaitable<dispatch::Reply> write(dispatch::CommandCall call, WriteCommand args);

}  // namespace vantrel::sdk::storage::handlers

template <>
struct vantrel::json::Arguments<vantrel::sdk::storage::handlers::ReadCommand> {
    using Args = sdk::storage::handlers::ReadCommand;
    static constexpr auto fields = std::make_tuple(required("applicationId", &Args::application_id), required("key", &Args::key));
};

template <>
struct vantrel::json::Arguments<vantrel::sdk::storage::handlers::WriteCommand> {
    using Args = sdk::storage::handlers::WriteCommand;
    static constexpr auto fields = std::make_tuple(required("applicationId", &Args::application_id),
                                                   required("key", &Args::key), required("value", &Args::value));
};
