// Decodes the bytes the terminal sends into events: keys (printable UTF-8, control keys, the
// CSI and SS3 sequences of cursor, editing, function and keypad keys with xterm modifiers,
// Alt as an ESC prefix), SGR, urxvt and X10 mouse reports, bracketed paste and focus changes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "term/events.h"

namespace tuiostrel::term {

class InputParser {
public:
    // The events that `bytes` completes, in order. An unfinished sequence at the end (a part of
    // a CSI sequence, of a UTF-8 character or of a paste) waits for the next call; a lone ESC
    // at the end is the Esc key. Sequences that mean nothing to us are dropped.
    std::vector<Event> feed(std::string_view bytes);

    // True while an unfinished sequence waits for more bytes.
    [[nodiscard]] bool has_pending() const noexcept { return !pending_.empty(); }

private:
    std::string pending_;
};

}  // namespace tuiostrel::term
