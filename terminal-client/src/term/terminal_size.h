// The size of the terminal in cells.
#pragma once

#include <cstdint>

#include "base/error.h"

namespace tuiostrel::term {

struct TerminalSize {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The window size of the terminal on `fd` (TIOCGWINSZ); when that fails or reports no size, the
// positive whole numbers in COLUMNS and LINES; else an error.
vantrel::ErrorOr<TerminalSize> query_terminal_size(int fd);

// The same, trying each descriptor in turn before the environment.
vantrel::ErrorOr<TerminalSize> query_terminal_size(int first_fd, int second_fd);

}  // namespace tuiostrel::term
