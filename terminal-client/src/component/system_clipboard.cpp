/*
 * Picks a clipboard once, from the environment, and hides the choice behind the Clipboard
 * interface. A ToolClipboard runs one external command to copy and another to paste, and holds a
 * TerminalClipboard for copies that fail. Where no suitable tool is found, the TerminalClipboard
 * is used by itself. Failures come back as error values from set_text and get_text.
 */
#include "component/system_clipboard.h"

#include <cstdlib>
#include <optional>

#include "component/clipboard_command.h"
#include "component/osc52.h"

namespace tuiostrel {

namespace {

constexpr std::string_view kNothingToPaste = "no clipboard tool to paste from";

// Copies by writing the escape to the terminal; it has no way to read, so get_text gives an error.
class TerminalClipboard : public Clipboard {
public:
    explicit TerminalClipboard(TerminalWriter terminal) : terminal_(std::move(terminal)) {}
    vantrel::ErrorOr<void> set_text(std::string_view text) override {
        // Calling an empty std::function would throw, so a missing writer is reported as an
        // ordinary error.
        if (!terminal_) return vantrel::make_error("no terminal to copy through");
        return terminal_(osc52_copy_sequence(text));
    }
    vantrel::ErrorOr<std::string> get_text() override { return vantrel::make_error(std::string(kNothingToPaste)); }

private:
    TerminalWriter terminal_;
};

// Both commands get the same time limit, passed anew for each run.
class ToolClipboard : public Clipboard {
public:
    ToolClipboard(ClipboardCommand copy, ClipboardCommand paste, TerminalWriter terminal,
                  std::chrono::milliseconds time_limit)
        : copy_(std::move(copy)), paste_(std::move(paste)), fallback_(std::move(terminal)), time_limit_(time_limit) {}

    vantrel::ErrorOr<void> set_text(std::string_view text) override {
        auto copied = run_with_input(copy_, text, time_limit_);
        if (copied) return copied;
        if (fallback_.set_text(text)) return {};
        // When the terminal fails too, the caller gets the tool's error, which tells more about
        // the clipboard that was chosen.
        return copied;
    }
    vantrel::ErrorOr<std::string> get_text() override { return run_for_output(paste_, time_limit_); }

private:
    ClipboardCommand copy_;
    ClipboardCommand paste_;
    TerminalClipboard fallback_;
    std::chrono::milliseconds time_limit_;
};

// getenv gives null for an unset variable, and a std::string must not be built from null. Unset
// and empty thus look the same to the choice of tool.
std::string env_or_empty(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

ClipboardEnvironment ClipboardEnvironment::from_process() {
    // The values are matched by position, so their order must follow the members of
    // ClipboardEnvironment.
    return {env_or_empty("WAYLAND_DISPLAY"), env_or_empty("DISPLAY"), env_or_empty("PATH")};
}

std::unique_ptr<Clipboard> make_system_clipboard(const ClipboardEnvironment& environment, TerminalWriter terminal,
                                                 std::chrono::milliseconds time_limit) {
    if (!environment.wayland_display.empty()) {
        auto copy = find_program("wl-copy", environment.path);
        auto paste = find_program("wl-paste", environment.path);
        // Both programs are needed. With just one of them the search goes on to X11, which may
        // also be available in a Wayland session.
        if (copy && paste)
            return std::make_unique<ToolClipboard>(ClipboardCommand{*copy, {}}, ClipboardCommand{*paste, {"--no-newline"}},
                                                   std::move(terminal), time_limit);
    }
    if (!environment.display.empty()) {
        // xclip copies and pastes, depending on its last argument, so one program is enough here.
        if (auto xclip = find_program("xclip", environment.path))
            return std::make_unique<ToolClipboard>(ClipboardCommand{*xclip, {"-selection", "clipboard", "-in"}},
                                                   ClipboardCommand{*xclip, {"-selection", "clipboard", "-out"}},
                                                   std::move(terminal), time_limit);
    }
    // terminal still holds the writer here, because the branches that move it away return at once.
    return std::make_unique<TerminalClipboard>(std::move(terminal));
}

}  // namespace tuiostrel
