// Waiting for a freshly started child to become ready: reads its events until the
// ready line, its end, the end of its event channel or the start timeout.
#pragma once

#include <deque>

#include <boost/asio/awaitable.hpp>

#include "runtime/channel.h"
#include "system/supervision/process_event.h"
#include "system/supervision/process_description.h"

namespace vantrel::system {

enum class ReadinessOutcome { ready, timed_out, channel_closed, exited };

// Runs the wait for a StdoutLine or JsonEvent rule (Immediate is ready at once). The
// start timeout runs from the call. Every event taken is appended unchanged to
// `*taken`, in arrival order, the deciding one included; events after the outcome stay
// in the channel. Both pointers must stay valid until the wait is over.
boost::asio::awaitable<ReadinessOutcome> wait_for_readiness(rt::Receiver<ProcessEvent>* events,
                                                            Readiness readiness,
                                                            std::deque<ProcessEvent>* taken);

}  // namespace vantrel::system
