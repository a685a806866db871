// Keeping the main window's page zoomed to fit: its event handler sends every new size of its
// webview down a channel (and ends the program when the window is asked to close); the zoom
// task fits the reference layout to each size in turn, with the scale factor of that moment.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "api/zoom.h"
#include "runtime/channel.h"
#include "shell/windows/window.h"
#include "shell/windows/window_event.h"

namespace vantrel::client {

// For the handler of the main window's events.
void on_main_window_event(rt::Sender<SizeConfig>& sizes, const shell::Window& window, shell::WindowEvent& event);

// Ends when the channel closes or the window is gone.
boost::asio::awaitable<void> zoom_to_fit_task(rt::Receiver<SizeConfig> sizes, shell::Window window,
                                              SizeConfig reference);

}  // namespace vantrel::client
