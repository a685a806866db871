// The terminal the program draws on: its modes, its size, and frames drawn as differences.
//
//   auto terminal = TRY(term::Terminal::open());      // not yet changed in any way
//   TRY(terminal->enter());                            // raw mode, alternate screen, mouse, ...
//   TRY(terminal->draw([&](term::Buffer& frame) { ... }));
//   terminal->restore();                               // also done by the destructor
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include <unistd.h>

#include "base/error.h"
#include "term/buffer.h"
#include "term/raw_mode.h"
#include "term/terminal_size.h"

namespace tuiostrel::term {

// The modes enter() switches on, after raw mode.
struct TerminalModes {
    bool alternate_screen = true;
    bool mouse_capture = true;
    bool bracketed_paste = true;
    bool focus_change = true;
    bool hide_cursor = true;
};

class Terminal {
public:
    // The terminal on `input_fd` and `output_fd`, left as it is. Fails when no size can be
    // determined (TIOCGWINSZ on the output, then on the input, then COLUMNS and LINES).
    static vantrel::ErrorOr<std::unique_ptr<Terminal>> open(int input_fd = STDIN_FILENO, int output_fd = STDOUT_FILENO);

    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    // Gives the terminal back (restore()).
    ~Terminal();

    // Each switch writes its sequence at once and remembers the mode for restore().
    vantrel::ErrorOr<void> enable_raw_mode();
    vantrel::ErrorOr<void> disable_raw_mode();
    vantrel::ErrorOr<void> enter_alternate_screen();
    vantrel::ErrorOr<void> leave_alternate_screen();
    // Normal, button-event and any-event tracking in the urxvt and SGR encodings.
    vantrel::ErrorOr<void> enable_mouse_capture();
    vantrel::ErrorOr<void> disable_mouse_capture();
    vantrel::ErrorOr<void> enable_bracketed_paste();
    vantrel::ErrorOr<void> disable_bracketed_paste();
    vantrel::ErrorOr<void> enable_focus_change();
    vantrel::ErrorOr<void> disable_focus_change();
    vantrel::ErrorOr<void> hide_cursor();
    vantrel::ErrorOr<void> show_cursor();
    // Output is never held back; this only reports success, for callers that name the step.
    vantrel::ErrorOr<void> flush();

    // Raw mode, then the chosen modes in the order of TerminalModes. Stops at the first failure
    // (restore() undoes what was done).
    vantrel::ErrorOr<void> enter(TerminalModes modes = {});

    // Puts the terminal back as it was found: resets the style, leaves the alternate screen,
    // switches mouse capture, bracketed paste and focus reports off, leaves raw mode and shows
    // the cursor, each only when this object switched it. Safe to call twice, and from a
    // SIGTERM or SIGHUP handler: it only calls write(2), poll(2) and tcsetattr(3).
    void restore() noexcept;

    // The size the buffers have.
    [[nodiscard]] TerminalSize size() const noexcept { return size_; }
    // Measures the terminal; when the size changed, the buffers take the new size and the
    // screen is cleared (the next frame is drawn whole).
    vantrel::ErrorOr<void> autoresize();
    // The next frame clears the screen and draws every cell.
    void request_full_redraw() noexcept { full_redraw_ = true; }

    // Gives `fill` a fresh frame of the current size (all cells empty), then writes, in one
    // write, the cells that differ from the frame drawn before.
    template <class Fill>
    vantrel::ErrorOr<void> draw(Fill&& fill) {
        Buffer frame(size_.width, size_.height);
        fill(frame);
        return present(std::move(frame));
    }
    // Writes the differences between `frame` and the frame drawn before.
    vantrel::ErrorOr<void> present(Buffer frame);

private:
    Terminal(int input_fd, int output_fd, int tty_fd, TerminalSize size);

    vantrel::ErrorOr<void> switch_mode(std::uint32_t mode, bool on, std::string_view sequence);

    int input_fd_;
    int output_fd_;
    RawMode raw_mode_;
    std::atomic<std::uint32_t> modes_{0};  // the modes switched on, for restore()
    TerminalSize size_;
    Buffer previous_;
    bool full_redraw_ = true;
};

// Restores the terminal opened last that still exists (see Terminal::restore()); for the
// handlers of terminating signals. Does nothing when there is none.
void restore_active_terminal() noexcept;

}  // namespace tuiostrel::term
