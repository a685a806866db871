// Terminal events that a test sends itself, in place of a terminal's: what the event pump reads
// when its settings open these.
#pragma once

#include <memory>
#include <utility>

#include <boost/asio/any_io_executor.hpp>

#include "api/keys/event_pump.h"
#include "term/event_source.h"

namespace tuiostrel::term::testing {

class FakeEvents final : public EventSource {
public:
    explicit FakeEvents(EventReceiver receiver) : receiver_(std::move(receiver)) {}
    EventReceiver& events() override { return receiver_; }

private:
    EventReceiver receiver_;
};

// An `open_events` for EventPumpSettings: the pump opens its events once, and gets FakeEvents
// that receive what the test sends into the other end of `receiver`'s channel.
inline decltype(EventPumpSettings::open_events) open_fake_events(EventReceiver receiver) {
    auto source = std::make_shared<std::unique_ptr<EventSource>>(std::make_unique<FakeEvents>(std::move(receiver)));
    return [source](boost::asio::any_io_executor) { return std::move(*source); };
}

}  // namespace tuiostrel::term::testing
