// The event pump: one task that turns the terminal's events and two clocks into messages on
// the application loop's queue. It sends Input for every key press, the mouse records, Resize,
// Render every 16,666,667 ns and Ping every 60 s while `ping_enabled` is set, and ends after
// the cycle in which it finds `stop_pump` set.
//
//   app.pump_task = rt::spawn(executor, event_pump(sender, app.ping_enabled, app.stop_pump));
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "api/keys/app_message.h"
#include "term/event_source.h"

namespace tuiostrel {

struct EventPumpSettings {
    // Opens the terminal events when the pump starts; when empty, the terminal's event stream
    // on standard input.
    std::function<std::unique_ptr<term::EventSource>(boost::asio::any_io_executor)> open_events;
    std::chrono::nanoseconds render_period{16'666'667};
    std::chrono::nanoseconds ping_period{std::chrono::seconds(60)};
};

// The body of the pump task. It returns when `stop_pump` is found set after a cycle, or at
// once when Render or Ping cannot be sent (the receiving end is gone; reported on standard
// error). Errors of the event stream are dropped; the pump goes on.
boost::asio::awaitable<void> event_pump(AppSender sender, std::shared_ptr<std::atomic<bool>> ping_enabled,
                                        std::shared_ptr<std::atomic<bool>> stop_pump);
boost::asio::awaitable<void> event_pump(AppSender sender, std::shared_ptr<std::atomic<bool>> ping_enabled,
                                        std::shared_ptr<std::atomic<bool>> stop_pump, EventPumpSettings settings);

}  // namespace tuiostrel
