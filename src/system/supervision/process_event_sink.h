// Where a supervised child's events go: a copy to the observer, if there is one, then
// an offer on the bounded channel towards the process manager. Never blocks; an event
// that either side cannot take is dropped for that side without a word.
#pragma once

#include <optional>
#include <utility>

#include "runtime/channel.h"
#include "system/supervision/process_event.h"

namespace vantrel::system {

class ProcessEventSink {
public:
    ProcessEventSink(rt::Sender<ProcessEvent> events, std::optional<rt::Sender<ProcessEvent>> observer)
        : events_(std::move(events)), observer_(std::move(observer)) {}

    void emit(ProcessEvent event) {
        if (observer_) observer_->send(event);
        events_.try_send(std::move(event));
    }

private:
    rt::Sender<ProcessEvent> events_;
    std::optional<rt::Sender<ProcessEvent>> observer_;
};

}  // namespace vantrel::system
