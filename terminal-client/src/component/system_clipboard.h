// The desktop's clipboard: wl-copy and wl-paste on Wayland, else xclip on X11, else the terminal's
// own clipboard escape for copying (pasting then finds nothing to read).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "component/clipboard.h"

namespace tuiostrel {

// What the choice of tool depends on; from_process() reads WAYLAND_DISPLAY, DISPLAY and PATH.
struct ClipboardEnvironment {
    std::string wayland_display;
    std::string display;
    std::string path;
    [[nodiscard]] static ClipboardEnvironment from_process();
};

// Writes bytes to the terminal (the escape that copies through the terminal).
using TerminalWriter = std::function<vantrel::ErrorOr<void>(std::string_view bytes)>;

inline constexpr std::chrono::milliseconds kClipboardTimeLimit{2000};

// A copy whose tool fails goes through the terminal instead.
[[nodiscard]] std::unique_ptr<Clipboard> make_system_clipboard(const ClipboardEnvironment& environment,
                                                               TerminalWriter terminal,
                                                               std::chrono::milliseconds time_limit = kClipboardTimeLimit);

}  // namespace tuiostrel
