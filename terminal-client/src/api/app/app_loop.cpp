#include "api/app/app_loop.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/deferred.hpp>

#include "api/protocol/key_form.h"
#include "api/keys/key_names.h"
#include "api/app/key_table.h"
#include "api/protocol/message_backlog.h"
#include "api/keys/message_text.h"
#include "api/screen/render_screen.h"
#include "api/protocol/protocol_log_masking.h"
#include "api/protocol/screen_protocol.h"
#include "component/cursor_moves.h"
#include "component/mouse.h"
#include "component/paste.h"
#include "main/debug_rendering.h"
#include "main/trace_log.h"
#include "runtime/blocking.h"
#include "runtime/oneshot.h"
#include "runtime/select.h"

namespace tuiostrel {

namespace {

namespace asio = boost::asio;
using vantrel::ErrorOr;
using trace::Level;

inline constexpr std::string_view kQueueClosed = "the message queue of the application closed";
inline constexpr std::string_view kFetchNotPosted = "the command's key post could not be queued";
inline constexpr std::string_view kRequestDropped = "the request was dropped before it ran";

// One frame of the session: the terminal adapted to its current size, the stored screen drawn
// into a fresh buffer, and the cells that changed written out. Fails only when the terminal
// cannot be measured or written to. A stored reply that cannot be drawn (a key the drawing needs
// is missing) leaves the frame on the screen as it was: such a reply is usually a step of the
// session ("cmd", "close") that the next reply replaces.
ErrorOr<void> draw_frame(App& app, term::Terminal& terminal) {
    TRY(terminal.autoresize());
    term::TerminalSize size = terminal.size();
    term::Buffer frame(size.width, size.height);
    if (auto drawn = render_screen(app, frame); !drawn) {
        TUIOSTREL_TRACE(app.debug, Level::debug, "Screen not drawn", {{"reason", drawn.error().chain()}});
        return {};
    }
    return terminal.present(std::move(frame));
}

// What the loop holds besides the App: messages taken out of the queue while a request was open.
// They come before the queue.
struct Loop {
    App* app;
    term::Terminal* terminal;
    asio::any_io_executor blocking;
    MessageBacklog backlog;
};

// The hooks of a screen request: a "-1" reply is drawn at once, and the repeating ends once the
// user has asked to quit.
FetchHooks fetch_hooks(Loop* loop) {
    FetchHooks hooks;
    hooks.draw = [terminal = loop->terminal](App& app) { return draw_frame(app, *terminal); };
    hooks.stop_requested = [flag = loop->app->quit_requested] { return flag->load(std::memory_order_relaxed); };
    return hooks;
}

// Raw mode, alternate screen, mouse capture, then the cursor hidden.
ErrorOr<void> take_terminal_over(term::Terminal& terminal) {
    TRY(terminal.enable_raw_mode());
    TRY(terminal.enter_alternate_screen());
    TRY(terminal.enable_mouse_capture());
    TRY(terminal.flush());
    TRY(terminal.hide_cursor());
    return {};
}

// Sign-on and the first screen request with an empty form. Blocking.
ErrorOr<void> open_session(Loop* loop) {
    TRY(sign_on(*loop->app));
    return fetch_data(*loop->app, Form{}, fetch_hooks(loop));
}

// The key post of a Fetch message. Blocking.
ErrorOr<void> post_key(Loop* loop, const AppKeyEvent& key) {
    App& app = *loop->app;
    app.insert_mode = false;
    std::string fetch_text;
    if (app.debug) {
        fetch_text = to_string(AppMessage(message::Fetch{key}));
        TUIOSTREL_TRACE(app.debug, Level::info, "Fetch Event start: " + fetch_text + " - " + local_timestamp());
    }
    Form form = build_key_form(app, key, key_display_name);
    // Which fields are hidden is a matter of the screen the form was built from.
    std::string form_text = app.debug ? render_form(masked_form(form, app)) : std::string();
    TRY(fetch_data(app, form, fetch_hooks(loop)));
    TUIOSTREL_TRACE(app.debug, Level::info, "Fetch params: " + form_text + " - " + local_timestamp());
    TUIOSTREL_TRACE(app.debug, Level::info, "Fetch Event end: " + fetch_text + " - " + local_timestamp());
    return {};
}

// A command of the server is not run here: it is logged and answered with Enter.
ErrorOr<void> run_pco(App& app, const message::Pco& pco) {
    std::string wait = pco.wait ? "true" : "false";
    TUIOSTREL_TRACE(app.debug, Level::info, "PCO started: " + pco.command + " " + wait);
    TUIOSTREL_TRACE(app.debug, Level::info, "PCO endded: " + pco.command + " " + wait);
    AppKeyEvent enter{AppKeyCode{AppKeyCodeKind::Enter}, AppKeyEventKind::Press, AppKeyModifiers{}};
    if (!app.sender.send(message::Fetch{enter})) return vantrel::make_error(std::string(kFetchNotPosted));
    return {};
}

// Ctrl+V: the clipboard's text, when it can be read, is pasted through a PastEvent. Blocking.
void read_clipboard(App& app) {
    if (!app.clipboard) return;
    auto text = app.clipboard->get_text();
    if (text) (void)app.sender.send(message::PastEvent{std::move(*text)});
}

// How a request of the loop ended: over, or the user asked to quit meanwhile.
enum class RequestEnd { over, quit };

// A request's outcome, once it has returned; nothing when it never ran.
ErrorOr<RequestEnd> request_end(bool quitting, std::optional<ErrorOr<void>> result) {
    if (quitting) return RequestEnd::quit;  // the request's own outcome does not matter any more
    if (!result) return vantrel::make_error(std::string(kRequestDropped));
    if (!*result) return std::unexpected(std::move(result->error()));
    return RequestEnd::over;
}

// Runs `request` on the blocking pool while the loop goes on reading its queue. Every message that
// arrives meanwhile is held for afterwards, in order, except one that asks to quit: that one sets
// `quit_requested`, which stops the request, and the session is to end once the request has
// returned (the held messages are then never handled).
asio::awaitable<ErrorOr<RequestEnd>> run_request(Loop* loop, std::function<ErrorOr<void>()> request) {
    auto [finished_tx, finished_rx] = vantrel::rt::oneshot<ErrorOr<void>>();
    auto job = [request = std::move(request), finished = std::move(finished_tx)]() mutable {
        (void)finished.send(request());
    };
    vantrel::rt::run_blocking_detached(std::move(job), loop->blocking);  // dropped unrun: the one-shot is closed unsent

    App& app = *loop->app;
    bool quitting = false;
    bool reading = true;  // the queue stays open as long as the App holds its sender
    while (reading) {
        auto finished = finished_rx.async_receive(asio::deferred);
        auto arrived = app.receiver.async_receive(asio::deferred);
        auto woken = co_await vantrel::rt::select(std::move(finished), std::move(arrived));
        if (auto& received = woken.get<1>()) {
            auto& [ec, message] = *received;
            if (!message) {
                reading = false;
            } else if (asks_to_quit(*message)) {
                app.quit_requested->store(true, std::memory_order_relaxed);
                quitting = true;
                reading = false;
            } else {
                loop->backlog.hold(std::move(*message));
            }
        }
        if (auto& done = woken.get<0>()) co_return request_end(quitting, std::move(std::get<1>(*done)));
    }
    auto result = co_await finished_rx.receive();
    co_return request_end(quitting, std::move(result));
}

asio::awaitable<std::optional<AppMessage>> next_message(Loop* loop) {
    if (auto held = loop->backlog.next()) co_return held;
    co_return co_await loop->app->receiver.receive();
}

asio::awaitable<ErrorOr<void>> render(Loop* loop) {
    if (!loop->app->copy_requested) co_return draw_frame(*loop->app, *loop->terminal);
    // Copying runs the desktop's clipboard tool: off the runtime's workers.
    auto draw = [loop] { return draw_frame(*loop->app, *loop->terminal); };
    co_return co_await vantrel::rt::run_blocking(std::move(draw), loop->blocking);
}

// The end of the session: exit_app; true once it has run to its end.
asio::awaitable<ErrorOr<bool>> quit(Loop* loop) {
    auto exited = co_await exit_app(loop->app, loop->terminal, loop->blocking);
    CO_TRY(std::move(exited));
    co_return true;
}

// A request of the loop (see run_request); true when the session is over because the user asked
// to quit meanwhile.
asio::awaitable<ErrorOr<bool>> request_then_maybe_quit(Loop* loop, std::function<ErrorOr<void>()> request) {
    auto ended_or = co_await run_request(loop, std::move(request));
    auto ended = CO_TRY(std::move(ended_or));
    if (ended == RequestEnd::quit) co_return co_await quit(loop);
    co_return false;
}

// A message that reads or changes the screen's fields: a key, a move, a click, a paste, a key post.
bool acts_on_fields(const AppMessage& message) {
    return std::holds_alternative<message::Input>(message) || std::holds_alternative<message::MoveCursor>(message) ||
           std::holds_alternative<message::MouseEvent>(message) ||
           std::holds_alternative<message::PastEvent>(message) || std::holds_alternative<message::Fetch>(message);
}

// Handles one message; true when the session is over (Quit: exit_app has run).
asio::awaitable<ErrorOr<bool>> handle(Loop* loop, AppMessage message) {
    App& app = *loop->app;
    // A reply clears the fields until the new screen's first frame loads them, and the messages
    // held during its request come before that frame's Render: they act on the new screen's fields.
    // A reply that cannot be drawn has none to act on (its frame reports why).
    if (acts_on_fields(message)) (void)load_screen_fields(app);
    if (auto* input = std::get_if<message::Input>(&message)) {
        if (handle_key(app, input->key) == KeyFollowUp::read_clipboard) {
            auto read = [loop] { read_clipboard(*loop->app); };
            (void)co_await vantrel::rt::run_blocking(std::move(read), loop->blocking);
        }
    } else if (auto* move = std::get_if<message::MoveCursor>(&message)) {
        (void)move_cursor(app, move->dx, move->dy, move->key);  // a screen without a size: no move
    } else if (auto* mouse = std::get_if<message::MouseEvent>(&message)) {
        handle_mouse(app, mouse->mouse);
    } else if (auto* paste = std::get_if<message::PastEvent>(&message)) {
        paste_text(app, paste->text);
    } else if (auto* fetch = std::get_if<message::Fetch>(&message)) {
        AppKeyEvent key = fetch->key;
        std::function<ErrorOr<void>()> post = [loop, key] { return post_key(loop, key); };
        co_return co_await request_then_maybe_quit(loop, std::move(post));
    } else if (auto* pco = std::get_if<message::Pco>(&message)) {
        auto ran = run_pco(app, *pco);
        CO_TRY(std::move(ran));
    } else if (std::holds_alternative<message::Ping>(message)) {
        std::function<ErrorOr<void>()> ping = [loop] { return send_ping(*loop->app); };
        co_return co_await request_then_maybe_quit(loop, std::move(ping));
    } else if (std::holds_alternative<message::Render>(message)) {
        auto drawn = co_await render(loop);
        CO_TRY(std::move(drawn));
    } else if (std::holds_alternative<message::Resize>(message)) {
        auto resized = loop->terminal->autoresize();
        CO_TRY(std::move(resized));
    } else if (std::holds_alternative<message::Quit>(message)) {
        co_return co_await quit(loop);
    }
    co_return false;
}

}  // namespace

asio::awaitable<ErrorOr<void>> run_app(App* app, term::Terminal* terminal, asio::any_io_executor blocking) {
    TUIOSTREL_TRACE(app->debug, Level::info, "Starting application");
    Loop loop{app, terminal, std::move(blocking), {}};
    CO_TRY(take_terminal_over(*terminal));

    std::function<ErrorOr<void>()> open = [loop = &loop] { return open_session(loop); };
    auto opened_or = co_await request_then_maybe_quit(&loop, std::move(open));
    auto opened = CO_TRY(std::move(opened_or));
    if (opened) co_return ErrorOr<void>();

    for (;;) {
        std::optional<AppMessage> message = co_await next_message(&loop);
        if (!message) co_return vantrel::make_error(std::string(kQueueClosed));
        auto handled_or = co_await handle(&loop, std::move(*message));
        auto handled = CO_TRY(std::move(handled_or));
        if (handled) co_return ErrorOr<void>();
    }
}

}  // namespace tuiostrel
