/*
 * Ends a session in a fixed order: the close request and the pump shutdown run on the blocking
 * executor, and only after both have returned is the terminal restored.
 */
#include <utility>

#include "api/app/app_loop.h"
#include "api/app/pump_shutdown.h"
#include "api/protocol/screen_protocol.h"
#include "main/trace_log.h"
#include "runtime/blocking.h"

namespace tuiostrel {

namespace {

vantrel::ErrorOr<void> give_terminal_back(term::Terminal& terminal) {
    // TRY returns at the first failure, so a failed disable_raw_mode also leaves the cursor
    // hidden.
    TRY(terminal.flush());
    TRY(terminal.leave_alternate_screen());
    TRY(terminal.disable_mouse_capture());
    TRY(terminal.flush());
    TRY(terminal.disable_raw_mode());
    TRY(terminal.show_cursor());
    return {};
}

}  // namespace

boost::asio::awaitable<vantrel::ErrorOr<void>> exit_app(App* app, term::Terminal* terminal,
                                                        boost::asio::any_io_executor blocking) {
    TUIOSTREL_TRACE(app->debug, trace::Level::info, "Exting application");
    // Both calls can hold up their thread, stop_event_pump by sleeping between its checks.
    auto close_and_stop = [app] {
        send_close(*app);
        (void)stop_event_pump(*app);
    };
    (void)co_await vantrel::rt::run_blocking(std::move(close_and_stop), std::move(blocking));
    co_return give_terminal_back(*terminal);
}

}  // namespace tuiostrel
