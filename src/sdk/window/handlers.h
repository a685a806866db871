// The handlers of the application window commands, and their arguments. The rows of open,
// close, focus and exists have checked "window:create" before a handler runs.
#pragma once

#include <string>
#include <tuple>

#include <boost/asio/awaitable.hpp>

#include "base/json/call_arguments.h"
#include "base/json/value.h"
#include "shell/dispatch/command_row.h"
#include "sdk/application_request.h"
#include "sdk/window/open_request.h"

namespace vantrel::sdk::window::handlers {

using OpenWindow = ApplicationRequest<WindowOpenRequest>;

// The window of one application.
struct OwnWindow {
    std::string application_id;
    std::string window_id;
};

struct ApplicationWindows {
    std::string application_id;
};

struct PublishTheme {
    json::Value theme;
};

// Opens the window, hidden until it is registered and its events are heard, then shown;
// {"windowId": "application-<uuid>"}.
boost::asio::awaitable<dispatch::Reply> open(dispatch::CommandCall call, OpenWindow args);
// A close request for the application's own window; null.
dispatch::Reply close(const dispatch::CommandCall& call, OwnWindow args);
// The application's own window restored, shown and focused; null.
dispatch::Reply focus(const dispatch::CommandCall& call, OwnWindow args);
// Whether the application owns a window of that id that the shell still has.
dispatch::Reply exists(const dispatch::CommandCall& call, OwnWindow args);
// A close request for every window of the application; the first failure ends it. No
// permission is needed: the main window calls it when an application's runtime ends.
dispatch::Reply close_all(const dispatch::CommandCall& call, ApplicationWindows args);
// Stores the main window's theme and hands it to the entry page of every open window.
dispatch::Reply set_theme(const dispatch::CommandCall& call, PublishTheme args);

}  // namespace vantrel::sdk::window::handlers

template <>
struct vantrel::json::Arguments<vantrel::sdk::window::handlers::OwnWindow> {
    using Args = sdk::window::handlers::OwnWindow;
    static constexpr auto fields =
        std::make_tuple(required("applicationId", &Args::application_id), required("windowId", &Args::window_id));
};

template <>
struct vantrel::json::Arguments<vantrel::sdk::window::handlers::ApplicationWindows> {
    using Args = sdk::window::handlers::ApplicationWindows;
    static constexpr auto fields = std::make_tuple(required("applicationId", &Args::application_id));
};

template <>
struct vantrel::json::Arguments<vantrel::sdk::window::handlers::PublishTheme> {
    using Args = sdk::window::handlers::PublishTheme;
    static constexpr auto fields = std::make_tuple(required("theme", &Args::theme));
};
