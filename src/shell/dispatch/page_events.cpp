#include "shell/dispatch/page_events.h"

namespace vantrel::dispatch {

ErrorOr<void> PageEvents::emit_json_to(std::string_view label, std::string_view event, std::string payload_json,
                                       EventTaken taken) {
    auto payload = json::OrderedValue::parse(payload_json, nullptr, /*allow_exceptions=*/false);
    ErrorOr<void> emitted;
    if (payload.is_discarded()) {
        emitted = make_error("the event's payload is not JSON text");
    } else {
        emitted = emit_to(label, event, std::move(payload));
    }
    if (taken) taken();
    return emitted;
}

}  // namespace vantrel::dispatch
