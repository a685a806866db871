/*
 * Sizes a fresh buffer to the terminal as just measured and presents it only when the stored
 * screen could be drawn into it.
 */
#include "api/app/frame_drawing.h"

#include "api/screen/render_screen.h"
#include "main/trace_log.h"

namespace tuiostrel {

vantrel::ErrorOr<void> draw_frame(App& app, term::Terminal& terminal) {
    TRY(terminal.autoresize());
    term::TerminalSize size = terminal.size();
    term::Buffer frame(size.width, size.height);
    if (auto drawn = render_screen(app, frame); !drawn) {
        TUIOSTREL_TRACE(app.debug, trace::Level::debug, "Screen not drawn", {{"reason", drawn.error().chain()}});
        // Reported as success, so the session goes on.
        return {};
    }
    return terminal.present(std::move(frame));
}

}  // namespace tuiostrel
