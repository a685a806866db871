// Messages the application loop has taken out of its queue early. While a screen with status
// "-1" is being repeated the loop does not read its queue; between two repetitions it moves what
// waits there into this backlog to see whether the user asked to quit, and afterwards it takes
// the held messages first, in their order, before reading the queue again.
//
//   FetchHooks hooks{.draw = ..., .stop_requested = [&] { return backlog.take_waiting(app.receiver); }};
#pragma once

#include <deque>
#include <optional>

#include "api/app_message.h"

namespace tuiostrel {

// Quit, or the key Ctrl+q (lower case), which the loop turns into Quit.
[[nodiscard]] bool asks_to_quit(const AppMessage& message);

class MessageBacklog {
public:
    // Moves every message waiting in `receiver` behind the held ones; true when a held message
    // asks to quit.
    bool take_waiting(AppReceiver& receiver);
    // The oldest held message, if any.
    std::optional<AppMessage> next();
    [[nodiscard]] bool empty() const { return held_.empty(); }

private:
    std::deque<AppMessage> held_;
    bool quit_held_ = false;
};

}  // namespace tuiostrel
