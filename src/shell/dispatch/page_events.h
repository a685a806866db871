// Events to every page, for the handlers whose effect the other pages hear of, or to the pages
// of one label (the main window's, for what happens to its applications). The program
// manages one over the shell's events; tests give a recording one.
//
// Payloads keep the members in the order each Part gives: they are ordered values, or JSON
// text already written in that order (the output events, whose byte lists are written straight
// into the text).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::dispatch {

// Runs once the event has been taken: every listening page of the target has run its
// listeners for it, or it could not reach them (no listening page, a failed emission, the end
// of the main loop). The senders of output wait for it before they read more, so a page that
// falls behind holds the child on its own pipe. Runs on the main thread, or on the emitting
// thread when the emission fails at once.
using EventTaken = std::function<void()>;

class PageEvents {
public:
    virtual ~PageEvents() = default;
    virtual ErrorOr<void> emit_to_all(std::string_view event, json::OrderedValue payload) = 0;
    virtual ErrorOr<void> emit_to(std::string_view label, std::string_view event, json::OrderedValue payload) = 0;
    // `payload_json`: the payload's compact JSON text. `taken` runs exactly once, also when the
    // emission fails. The default reads the text back strictly (a text that the reader refuses is
    // not emitted: "the event's payload is not JSON text" caused by the reader's error) and emits
    // the value, then calls `taken`.
    virtual ErrorOr<void> emit_json_to(std::string_view label, std::string_view event, std::string payload_json,
                                       EventTaken taken);
};

}  // namespace vantrel::dispatch
