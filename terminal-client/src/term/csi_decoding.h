// The escape sequences that start with CSI (ESC [) or SS3 (ESC O): one step of the input parser.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "term/events.h"

namespace tuiostrel::term::detail {

struct ParseStep {
    bool complete = true;  // false: more bytes are needed
    std::size_t consumed = 0;
    std::optional<Event> event;  // none when the bytes mean nothing to us

    static ParseStep need_more() { return {false, 0, std::nullopt}; }
    static ParseStep skip(std::size_t n) { return {true, n, std::nullopt}; }
    static ParseStep of(std::size_t n, Event event) { return {true, n, std::move(event)}; }
};

// `in` starts with ESC [.
ParseStep parse_csi(std::string_view in);
// `in` starts with ESC O.
ParseStep parse_ss3(std::string_view in);

// The xterm modifier parameter: m - 1 is a bit set of shift 1, alt 2, control 4, super 8,
// hyper 16 and meta 32; 0 and 1 mean none.
KeyModifiers modifiers_from_parameter(unsigned m);

KeyEvent key(KeyCodeKind kind, KeyModifiers modifiers = {}, KeyEventKind event_kind = KeyEventKind::Press);
KeyEvent char_key(char32_t ch, KeyModifiers modifiers = {}, KeyEventKind event_kind = KeyEventKind::Press);
KeyEvent function_key(std::uint8_t number, KeyModifiers modifiers = {}, KeyEventKind event_kind = KeyEventKind::Press);

}  // namespace tuiostrel::term::detail
