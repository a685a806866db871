// Raw mode of a terminal: no line editing, no echo, no signals from keys, bytes as typed.
#pragma once

#include <atomic>

#include <termios.h>

#include "base/error.h"

namespace tuiostrel::term {

// Saves the terminal's settings when raw mode is switched on and puts them back when it is
// switched off, restored, or when the object goes away.
class RawMode {
public:
    explicit RawMode(int fd) : fd_(fd) {}
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;
    ~RawMode() { restore(); }

    // Switching on twice keeps the settings saved the first time.
    vantrel::ErrorOr<void> enable();
    vantrel::ErrorOr<void> disable();
    [[nodiscard]] bool enabled() const noexcept { return enabled_.load(std::memory_order_acquire); }

    // Puts the saved settings back, ignoring failures. Safe to call twice and from a signal
    // handler (only tcsetattr(3) runs).
    void restore() noexcept;

private:
    int fd_;
    termios saved_{};
    std::atomic<bool> enabled_{false};
};

}  // namespace tuiostrel::term
