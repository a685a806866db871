// The page interface: the script that the shell puts into the top frame of each of its own
// pages, ahead of the page's scripts. It defines `window.__VANTREL__` (core.invoke,
// event.listen/emit/emitTo, window.getCurrentWindow, webview.getCurrentWebview,
// app.getVersion) over the command bridge.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::shell {

// The name of the script message handler that carries page calls.
inline constexpr std::string_view bridge_handler_name = "vantrel";

std::string page_interface_script(std::string_view page_call_key, std::string_view window_label,
                                  std::string_view webview_label);

}  // namespace vantrel::shell
