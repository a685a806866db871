// The payload of "application://process" for one event of a supervised process.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/json/value.h"
#include "system/supervision/process_event.h"

namespace vantrel::sdk::process {

// {"applicationId", "processId", "kind", "data", "code", "message"}, every member present:
// "data" holds the output bytes of "stdout" and "stderr", "code" the exit code of "exit" (null
// after a signal), "message" the text of "error" and "stdinError"; the others are null.
json::Value process_event_payload(std::string_view application_id, std::uint64_t process_id,
                                  const system::ProcessEvent& event);

}  // namespace vantrel::sdk::process
