/*
 * Switches a terminal to raw settings and back, with enabled_ telling whether saved_ holds
 * settings to put back. disable() and restore() both claim that flag with an exchange before
 * touching the terminal, so when both run, one of them does the work.
 */
#include "term/raw_mode.h"

#include <cerrno>

namespace tuiostrel::term {

namespace {

int set_attributes(int fd, const termios& settings) {
    while (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace

vantrel::ErrorOr<void> RawMode::enable() {
    if (enabled()) return {};
    termios saved{};
    if (::tcgetattr(fd_, &saved) != 0) {
        return vantrel::make_error(vantrel::Error::from_errno_with_context(errno, "switching to raw mode"));
    }
    termios raw = saved;
    ::cfmakeraw(&raw);
    // Reads return what is there, but wait for at least one byte.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Stored before enabled_ is set, so whoever sees the flag true also sees the complete
    // settings.
    saved_ = saved;
    if (int err = set_attributes(fd_, raw); err != 0) {
        return vantrel::make_error(vantrel::Error::from_errno_with_context(err, "switching to raw mode"));
    }
    enabled_.store(true, std::memory_order_release);
    return {};
}

vantrel::ErrorOr<void> RawMode::disable() {
    if (!enabled_.exchange(false, std::memory_order_acq_rel)) return {};
    if (int err = set_attributes(fd_, saved_); err != 0) {
        // The terminal may still be raw, so the flag is set again for a later disable() or
        // restore().
        enabled_.store(true, std::memory_order_release);
        return vantrel::make_error(vantrel::Error::from_errno_with_context(err, "leaving raw mode"));
    }
    return {};
}

void RawMode::restore() noexcept {
    if (enabled_.exchange(false, std::memory_order_acq_rel)) set_attributes(fd_, saved_);
}

}  // namespace tuiostrel::term
