/*
 * Adapts payloads that are already JSON text to emit_to: the text is parsed into an ordered value,
 * sent, and reported as taken whatever the outcome.
 */
#include "shell/dispatch/page_events.h"

#include "base/json/node.h"

namespace vantrel::dispatch {

ErrorOr<void> PageEvents::emit_json_to(std::string_view label, std::string_view event, std::string payload_json,
                                       EventTaken taken) {
    auto payload = json::parse_ordered(payload_json);
    ErrorOr<void> emitted;
    if (!payload) {
        emitted = make_error(Error("the event's payload is not JSON text", std::move(payload).error()));
    } else {
        emitted = emit_to(label, event, std::move(*payload));
    }
    // Reached after a parse failure too, so a sender waiting on it is never left hanging.
    if (taken) taken();
    return emitted;
}

}  // namespace vantrel::dispatch
