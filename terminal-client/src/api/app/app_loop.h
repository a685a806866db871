// The application loop: takes the terminal over, signs on, fetches the first screen and then
// handles the messages of the queue one at a time until Quit (Ctrl+Q, or a reply that closes).
// The exit step sends the close request, ends the event pump and gives the terminal back.
//
//   auto ran = co_await run_app(&app, terminal.get(), blocking);
//   if (!ran) (void)co_await exit_app(&app, terminal.get(), blocking);   // run_app did not exit
//
// Both run on one task of the runtime, which alone changes the App; requests, the clipboard and
// the wait for the pump run on `blocking`, the executor of the runtime's blocking pool, while the
// loop's task waits for them. While a request (sign-on, screen, ping) is open the loop keeps
// reading its queue: what arrives is handled after the request, in order, but Ctrl+Q (or Quit)
// stops the request and ends the session at once.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "api/app.h"
#include "base/error.h"
#include "term/terminal.h"

namespace tuiostrel {

// Success only after Quit has run exit_app to its end (then exit_app's failure, if any, is the
// result). Every other way out is an error, and exit_app has not run. `app` and `terminal` must
// outlive the call.
boost::asio::awaitable<vantrel::ErrorOr<void>> run_app(App* app, term::Terminal* terminal,
                                                       boost::asio::any_io_executor blocking);

// The close request (its failure is ignored), the end of the event pump, then the terminal given
// back: leave the alternate screen, mouse capture off, raw mode off, cursor shown. The first of
// these steps that fails ends the exit with its error.
boost::asio::awaitable<vantrel::ErrorOr<void>> exit_app(App* app, term::Terminal* terminal,
                                                        boost::asio::any_io_executor blocking);

}  // namespace tuiostrel
