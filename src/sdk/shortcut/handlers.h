// The desktop shortcut command and its arguments. On this platform no shortcut is written: the
// request is checked and resolved in full (the row has checked "shortcut:create" first), then
// the answer is that the platform does not support it.
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "base/json/call_arguments.h"
#include "base/json/record.h"
#include "shell/dispatch/command_row.h"
#include "sdk/application_request.h"

namespace vantrel::sdk::shortcut {

namespace texts {
inline constexpr std::string_view empty_title = "shortcut title cannot be empty";
inline constexpr std::string_view no_desktop = "could not resolve the desktop directory";
inline constexpr std::string_view unsupported = "desktop shortcut creation is not supported on this platform";
inline constexpr std::string_view task_failed = "desktop shortcut task failed: {}";
}  // namespace texts

struct DesktopShortcutRequest {
    std::string title;
    std::string file;  // an executable of the application's package
    std::vector<std::string> args;
};

namespace handlers {

using CreateDesktopCommand = ApplicationRequest<DesktopShortcutRequest>;

boost::asio::awaitable<dispatch::Reply> create_desktop(dispatch::CommandCall call, CreateDesktopCommand args);

}  // namespace handlers
}  // namespace vantrel::sdk::shortcut

template <>
struct vantrel::json::Record<vantrel::sdk::shortcut::DesktopShortcutRequest> {
    using Request = sdk::shortcut::DesktopShortcutRequest;
    static constexpr std::string_view name = "DesktopShortcutRequest";
    static constexpr auto fields = std::make_tuple(required("title", &Request::title), required("file", &Request::file),
                                                   defaulted("args", &Request::args));
};
