// The handlers of the SDK's file-system commands, and their arguments.
#pragma once

#include <string>
#include <tuple>

#include "base/json/call_arguments.h"
#include "lib/dispatch/command_row.h"

namespace vantrel::sdk::fs::handlers {

struct DataLocalPath {
    std::string application_id;
};

// The user's local data folder ($XDG_DATA_HOME, else ~/.local/share), as UTF-8 text.
dispatch::Reply data_local_path(const dispatch::CommandCall& call, DataLocalPath args);

}  // namespace vantrel::sdk::fs::handlers

template <>
struct vantrel::json::Arguments<vantrel::sdk::fs::handlers::DataLocalPath> {
    static constexpr auto fields = std::make_tuple(required("applicationId", &sdk::fs::handlers::DataLocalPath::application_id));
};
