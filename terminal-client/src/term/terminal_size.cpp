/*
 * Works out the terminal's width and height, asking the kernel about a descriptor first and
 * turning to the environment when that gives nothing usable. window_size answers with an errno
 * number, which both public functions hand to from_env_or_error; that either makes up for the
 * failure with COLUMNS and LINES or wraps the number in the error returned.
 */
#include "term/terminal_size.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <sys/ioctl.h>

namespace tuiostrel::term {

namespace {

// errno of the failure, or 0 with the size.
int window_size(int fd, TerminalSize& size) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0) return errno;
    // A call that succeeds with a zero count is turned into a failure too, so the environment
    // still gets its turn.
    if (ws.ws_col == 0 || ws.ws_row == 0) return ENOTTY;
    size = {ws.ws_col, ws.ws_row};
    return 0;
}

std::optional<std::uint16_t> dimension_from_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    std::string_view text(value);
    std::uint16_t number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be a number from 1 to 65535: "80x" stops before the end, "70000"
    // overflows and "0" fails the last test.
    if (ec != std::errc() || end != text.data() + text.size() || number == 0) return std::nullopt;
    return number;
}

vantrel::ErrorOr<TerminalSize> from_env_or_error(int err) {
    auto columns = dimension_from_env("COLUMNS");
    auto lines = dimension_from_env("LINES");
    if (columns && lines) return TerminalSize{*columns, *lines};
    return vantrel::make_error(vantrel::Error::from_errno_with_context(err, "could not determine the terminal size"));
}

}  // namespace

vantrel::ErrorOr<TerminalSize> query_terminal_size(int fd) {
    TerminalSize size;
    int err = window_size(fd, size);
    if (err == 0) return size;
    return from_env_or_error(err);
}

vantrel::ErrorOr<TerminalSize> query_terminal_size(int first_fd, int second_fd) {
    TerminalSize size;
    int err = window_size(first_fd, size);
    if (err == 0) return size;
    if (window_size(second_fd, size) == 0) return size;
    // The first descriptor's errno is the one reported; the second's is dropped.
    return from_env_or_error(err);
}

}  // namespace tuiostrel::term
