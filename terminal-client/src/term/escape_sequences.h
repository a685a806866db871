// The control sequences that switch the terminal's modes on and off.
#pragma once

#include <string_view>

namespace tuiostrel::term::seq {

inline constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";

// Normal (1000), button-event (1002) and any-event (1003) tracking, reported in the urxvt
// (1015) and SGR (1006) encodings; a terminal that knows SGR uses it.
inline constexpr std::string_view kEnableMouseCapture = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1015h\x1b[?1006h";
inline constexpr std::string_view kDisableMouseCapture = "\x1b[?1006l\x1b[?1015l\x1b[?1003l\x1b[?1002l\x1b[?1000l";

inline constexpr std::string_view kEnableBracketedPaste = "\x1b[?2004h";
inline constexpr std::string_view kDisableBracketedPaste = "\x1b[?2004l";

inline constexpr std::string_view kEnableFocusChange = "\x1b[?1004h";
inline constexpr std::string_view kDisableFocusChange = "\x1b[?1004l";

inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";

inline constexpr std::string_view kResetStyle = "\x1b[0m";
inline constexpr std::string_view kClearScreen = "\x1b[2J";

}  // namespace tuiostrel::term::seq
