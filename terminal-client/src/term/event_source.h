// Where terminal events come from: the terminal's own stream, or a fake that tests feed.
#pragma once

#include "base/error.h"
#include "runtime/channel.h"
#include "term/events.h"

namespace tuiostrel::term {

// An event, or a failure of the source (which may go on after it).
using EventOrError = vantrel::ErrorOr<Event>;
using EventSender = vantrel::rt::Sender<EventOrError>;
using EventReceiver = vantrel::rt::Receiver<EventOrError>;

class EventSource {
public:
    virtual ~EventSource() = default;
    // The events in the order they happened. The channel closes when the source has ended.
    virtual EventReceiver& events() = 0;
};

}  // namespace tuiostrel::term
