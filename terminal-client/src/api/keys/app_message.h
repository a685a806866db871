// The messages of the application loop's one queue.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "api/keys/key_event.h"
#include "runtime/channel.h"
#include "term/events.h"

namespace tuiostrel {

namespace message {
// A key press for handle_key, which may post further messages in answer.
struct Input {
    AppKeyEvent key;
    friend bool operator==(const Input&, const Input&) = default;
};
// A cursor step, posted for the arrow keys: Left gives dx -1 and dy 0.
struct MoveCursor {
    std::int16_t dx = 0;
    std::int16_t dy = 0;
    AppKeyEvent key;
    friend bool operator==(const MoveCursor&, const MoveCursor&) = default;
};
struct MouseEvent {
    term::MouseEvent mouse;
    friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};
// Text to insert at once; Ctrl+V posts it after the clipboard has been read.
struct PastEvent {
    std::string text;
    friend bool operator==(const PastEvent&, const PastEvent&) = default;
};
// Asks for the key to be posted to the server; messages arriving during that request are held
// until it returns.
struct Fetch {
    AppKeyEvent key;
    friend bool operator==(const Fetch&, const Fetch&) = default;
};
// A server command, which the loop logs and answers with a Fetch of Enter; `wait` only appears in
// the log.
struct Pco {
    std::string command;
    bool wait = false;
    friend bool operator==(const Pco&, const Pco&) = default;
};
// Runs as a request too, so later messages wait for it.
struct Ping {
    friend bool operator==(const Ping&, const Ping&) = default;
};
struct Render {
    friend bool operator==(const Render&, const Render&) = default;
};
// Only adapts the terminal's size; drawing takes a Render.
struct Resize {
    friend bool operator==(const Resize&, const Resize&) = default;
};
// Ends the session through exit_app; during a request it overtakes the messages already held.
struct Quit {
    friend bool operator==(const Quit&, const Quit&) = default;
};
}  // namespace message

// In this order; the index is the message's number.
using AppMessage = std::variant<message::Input, message::MoveCursor, message::MouseEvent, message::PastEvent,
                                message::Fetch, message::Pco, message::Ping, message::Render, message::Resize,
                                message::Quit>;

using AppSender = vantrel::rt::Sender<AppMessage>;
using AppReceiver = vantrel::rt::Receiver<AppMessage>;

}  // namespace tuiostrel
