// The handlers of the application process commands, and their arguments.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "base/json/call_arguments.h"
#include "shell/dispatch/command_row.h"
#include "sdk/application_request.h"
#include "sdk/process/process_request.h"

namespace vantrel::sdk::process::handlers {

using RunArgs = ApplicationRequest<ProcessRequest>;
struct WriteArgs {
    std::string application_id;
    std::uint64_t process_id = 0;
    std::vector<std::uint8_t> data;
};
struct StopArgs {
    std::string application_id;
    std::uint64_t process_id = 0;
};

// Resolves the executable inside the package and starts it: detached on the blocking pool, or
// supervised by the process service. {"detached": bool, "id": number}.
boost::asio::awaitable<dispatch::Reply> run(dispatch::CommandCall call, RunArgs args);
// Queues the bytes for the stdin of a process the application owns; null.
boost::asio::awaitable<dispatch::Reply> write(dispatch::CommandCall call, WriteArgs args);
// Stops a process the application owns and waits for its end; null.
boost::asio::awaitable<dispatch::Reply> stop(dispatch::CommandCall call, StopArgs args);

}  // namespace vantrel::sdk::process::handlers

template <>
struct vantrel::json::Arguments<vantrel::sdk::process::handlers::WriteArgs> {
    using Args = sdk::process::handlers::WriteArgs;
    static constexpr auto fields = std::make_tuple(required("applicationId", &Args::application_id),
                                                   required("processId", &Args::process_id),
                                                   required("data", &Args::data));
};

template <>
struct vantrel::json::Arguments<vantrel::sdk::process::handlers::StopArgs> {
    using Args = sdk::process::handlers::StopArgs;
    static constexpr auto fields =
        std::make_tuple(required("applicationId", &Args::application_id), required("processId", &Args::process_id));
};
