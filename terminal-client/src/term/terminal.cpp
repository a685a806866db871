/*
 * Controls the terminal's modes and draws frames on it. Apart from raw mode, which RawMode tracks
 * itself, the modes go through switch_mode(), which writes a sequence and notes the mode in
 * modes_; restore() uses both records to undo just what is on. Drawing compares a frame with
 * previous_, the last one written, unless full_redraw_ asks for a whole one. The last terminal
 * opened is also kept in active_terminal, so that a signal handler can reach it without a pointer
 * of its own.
 */
#include "term/terminal.h"

#include "term/escape_sequences.h"
#include "term/fd_write.h"
#include "term/frame_diff.h"

namespace tuiostrel::term {

namespace {

enum ModeBit : std::uint32_t {
    kAlternateScreen = 1u << 0,
    kMouseCapture = 1u << 1,
    kBracketedPaste = 1u << 2,
    kFocusChange = 1u << 3,
    kCursorHidden = 1u << 4,
};

std::atomic<Terminal*> active_terminal{nullptr};

// The descriptor whose terminal settings raw mode changes: the input when it is a terminal.
int settings_fd(int input_fd, int output_fd) { return ::isatty(input_fd) ? input_fd : output_fd; }

void write_raw(int fd, std::string_view bytes) noexcept { write_all_raw(fd, bytes.data(), bytes.size()); }

}  // namespace

vantrel::ErrorOr<std::unique_ptr<Terminal>> Terminal::open(int input_fd, int output_fd) {
    // The size comes first because the constructor gives previous_ that size; on failure no
    // terminal is created or registered.
    auto size = TRY(query_terminal_size(output_fd, input_fd));
    std::unique_ptr<Terminal> terminal(new Terminal(input_fd, output_fd, settings_fd(input_fd, output_fd), size));
    active_terminal.store(terminal.get(), std::memory_order_release);
    return terminal;
}

Terminal::Terminal(int input_fd, int output_fd, int tty_fd, TerminalSize size)
    : input_fd_(input_fd), output_fd_(output_fd), raw_mode_(tty_fd), size_(size), previous_(size.width, size.height) {}

Terminal::~Terminal() {
    Terminal* self = this;
    // Clears the pointer only if it still names this object; a terminal opened later stays
    // registered.
    active_terminal.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    // The destructor of raw_mode_ restores too, and then finds its flag already cleared.
    restore();
}

vantrel::ErrorOr<void> Terminal::switch_mode(std::uint32_t mode, bool on, std::string_view sequence) {
    // The mode is recorded only after the write succeeded: a failed disable leaves the bit set,
    // and restore() tries again.
    TRY(write_all(output_fd_, sequence));
    if (on) {
        modes_.fetch_or(mode, std::memory_order_acq_rel);
    } else {
        modes_.fetch_and(~mode, std::memory_order_acq_rel);
    }
    return {};
}

vantrel::ErrorOr<void> Terminal::enable_raw_mode() { return raw_mode_.enable(); }
vantrel::ErrorOr<void> Terminal::disable_raw_mode() { return raw_mode_.disable(); }

vantrel::ErrorOr<void> Terminal::enter_alternate_screen() {
    TRY(switch_mode(kAlternateScreen, true, seq::kEnterAlternateScreen));
    full_redraw_ = true;  // the alternate screen starts in a state we do not know
    return {};
}
vantrel::ErrorOr<void> Terminal::leave_alternate_screen() {
    return switch_mode(kAlternateScreen, false, seq::kLeaveAlternateScreen);
}
vantrel::ErrorOr<void> Terminal::enable_mouse_capture() {
    return switch_mode(kMouseCapture, true, seq::kEnableMouseCapture);
}
vantrel::ErrorOr<void> Terminal::disable_mouse_capture() {
    return switch_mode(kMouseCapture, false, seq::kDisableMouseCapture);
}
vantrel::ErrorOr<void> Terminal::enable_bracketed_paste() {
    return switch_mode(kBracketedPaste, true, seq::kEnableBracketedPaste);
}
vantrel::ErrorOr<void> Terminal::disable_bracketed_paste() {
    return switch_mode(kBracketedPaste, false, seq::kDisableBracketedPaste);
}
vantrel::ErrorOr<void> Terminal::enable_focus_change() {
    return switch_mode(kFocusChange, true, seq::kEnableFocusChange);
}
vantrel::ErrorOr<void> Terminal::disable_focus_change() {
    return switch_mode(kFocusChange, false, seq::kDisableFocusChange);
}
vantrel::ErrorOr<void> Terminal::hide_cursor() { return switch_mode(kCursorHidden, true, seq::kHideCursor); }
vantrel::ErrorOr<void> Terminal::show_cursor() { return switch_mode(kCursorHidden, false, seq::kShowCursor); }
vantrel::ErrorOr<void> Terminal::flush() { return {}; }

vantrel::ErrorOr<void> Terminal::enter(TerminalModes modes) {
    TRY(enable_raw_mode());
    if (modes.alternate_screen) TRY(enter_alternate_screen());
    if (modes.mouse_capture) TRY(enable_mouse_capture());
    if (modes.bracketed_paste) TRY(enable_bracketed_paste());
    if (modes.focus_change) TRY(enable_focus_change());
    if (modes.hide_cursor) TRY(hide_cursor());
    return {};
}

void Terminal::restore() noexcept {
    // Taking all bits at once makes a second call find 0. With the alternate screen and the hidden
    // cursor on, modes is 1 | 16 = 17, and the writes are the style reset, leaving the alternate
    // screen and showing the cursor.
    std::uint32_t modes = modes_.exchange(0, std::memory_order_acq_rel);
    if (modes != 0) write_raw(output_fd_, seq::kResetStyle);
    if (modes & kAlternateScreen) write_raw(output_fd_, seq::kLeaveAlternateScreen);
    if (modes & kMouseCapture) write_raw(output_fd_, seq::kDisableMouseCapture);
    if (modes & kBracketedPaste) write_raw(output_fd_, seq::kDisableBracketedPaste);
    if (modes & kFocusChange) write_raw(output_fd_, seq::kDisableFocusChange);
    raw_mode_.restore();
    if (modes & kCursorHidden) write_raw(output_fd_, seq::kShowCursor);
}

vantrel::ErrorOr<void> Terminal::autoresize() {
    auto size = TRY(query_terminal_size(output_fd_, input_fd_));
    if (size == size_) return {};
    size_ = size;
    // A blank buffer matches a cleared screen, so the next present() can send a plain difference
    // and full_redraw_ is dropped.
    previous_ = Buffer(size.width, size.height);
    std::string clear(seq::kResetStyle);
    clear += seq::kClearScreen;
    full_redraw_ = false;
    return write_all(output_fd_, clear);
}

vantrel::ErrorOr<void> Terminal::present(Buffer frame) {
    // A frame of another size than previous_ is drawn whole too, by encode_frame_diff() itself.
    std::string bytes = full_redraw_ ? encode_full_frame(frame) : encode_frame_diff(previous_, frame);
    if (!bytes.empty()) TRY(write_all(output_fd_, bytes));
    // Reached only when the write succeeded or there was nothing to write.
    previous_ = std::move(frame);
    full_redraw_ = false;
    return {};
}

void restore_active_terminal() noexcept {
    if (Terminal* terminal = active_terminal.load(std::memory_order_acquire)) terminal->restore();
}

}  // namespace tuiostrel::term
