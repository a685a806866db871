// The handlers of the program's own commands, and their arguments.
#pragma once

#include <tuple>

#include <boost/asio/awaitable.hpp>

#include "base/json/call_arguments.h"
#include "shell/dispatch/command_row.h"
#include "lib/settings/settings_records.h"

namespace vantrel::boot::handlers {

// See boot_commands.h for what each does and refuses.
dispatch::Reply start_system(const dispatch::CommandCall& call);
dispatch::Reply close_startup_failure(const dispatch::CommandCall& call);
boost::asio::awaitable<dispatch::Reply> main_ready(dispatch::CommandCall call);

// The settings as settings_view_json writes them.
dispatch::Reply settings_get(const dispatch::CommandCall& call);

struct SettingsSave {
    settings::SaveSettingsRequest request;
};
dispatch::Reply settings_save(const dispatch::CommandCall& call, SettingsSave args);

}  // namespace vantrel::boot::handlers

template <>
struct vantrel::json::Arguments<vantrel::boot::handlers::SettingsSave> {
    static constexpr auto fields = std::make_tuple(required("request", &boot::handlers::SettingsSave::request));
};
