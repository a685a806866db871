// The screen protocol with an Ostrel server: sign-on, screen requests and their replies, the
// ping and the close request. Every call blocks in the HTTP client until its exchange is over;
// the application loop runs them one at a time (on the blocking pool or on its own thread), and
// while one runs nothing else touches the App but the atomic flags. Sign-on, screen requests and
// pings stop (and fail) as soon as `quit_requested` is set; the close request does not.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include <nlohmann/json.hpp>

#include "api/app.h"
#include "api/protocol/form_encoding.h"
#include "base/error.h"
#include "net/http_client.h"

namespace tuiostrel {

// Time limits of every request: connecting, a reply that stops sending bytes, and the whole
// exchange (a reply that keeps trickling in).
inline constexpr std::chrono::seconds kConnectTimeout{30};
inline constexpr std::chrono::seconds kIdleTimeout{120};
inline constexpr std::chrono::seconds kTotalTimeout{300};
// The largest reply read: a screen is some kilobytes. A larger one fails the request with
// protocol_text::kReplyTooLarge.
inline constexpr std::size_t kMaxReplyBytes = std::size_t{64} * 1024 * 1024;

// The settings of the program's one HTTP client: the library's defaults, the limits above, and
// certificate verification unless `insecure` (the user's explicit --insecure).
vantrel::net::ClientOptions http_client_options(bool insecure);

struct FetchHooks {
    // Draws the stored reply at once; called for a reply with status "-1" before the request is
    // repeated. None: nothing is drawn. An error ends the request with that error.
    std::function<vantrel::ErrorOr<void>(App&)> draw;
    // Asked after each "-1" reply has been drawn: true leaves the repeating (the user asked to
    // quit), and the request ends successfully with the reply stored and `ping_enabled` clear.
    std::function<bool()> stop_requested;
};

// Signs on and sets `app.session`.
vantrel::ErrorOr<void> sign_on(App& app);

// One screen request with `form` and the handling of its reply: stored whole as `app.reply`;
// a boolean "close" posts Quit; a string "cmd" posts Pco; otherwise the cursor is taken from
// "csrLin"/"csrCol", the fields are reset, and "status" "-1" draws and repeats the request.
vantrel::ErrorOr<void> fetch_data(App& app, const Form& form, const FetchHooks& hooks = {});

// What a stored reply asks for, once its steering keys have been applied to the App.
enum class ReplyAction { quit, command, repeat, done };

// What a screen request does with its reply, without the network: stores `reply`, posts Quit or
// Pco, sets the cursor, resets the fields and `ping_enabled`. Fails only when Quit cannot be
// posted.
vantrel::ErrorOr<ReplyAction> apply_screen_reply(App& app, nlohmann::json reply);

// Keeps the session alive: the reply's body is read and dropped.
vantrel::ErrorOr<void> send_ping(App& app);

// Ends the session on the server; any failure is ignored.
void send_close(App& app);

}  // namespace tuiostrel
