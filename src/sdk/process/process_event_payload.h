// The payload of "application://process" for one event of a supervised process: compact JSON
// text with the members of Parts 0.5 and 5.107 in their order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sdk/byte_data_events.h"
#include "system/supervision/process_event.h"

namespace vantrel::sdk::process {

// {"applicationId", "processId", "kind", "data", "code", "message"}, every member present:
// "data" holds the output bytes of "stdout" and "stderr", "code" the exit code of "exit" (null
// after a signal), "message" the text of "error" and "stdinError"; the others are null. The
// members before "data" of the output events are written once per process, and each chunk's
// bytes straight into the text.
class ProcessEventPayloads {
public:
    ProcessEventPayloads(std::string_view application_id, std::uint64_t process_id);
    [[nodiscard]] std::string operator()(const system::ProcessEvent& event) const;

private:
    std::string application_id_;
    std::uint64_t process_id_;
    ByteDataEvents stdout_;
    ByteDataEvents stderr_;
};

[[nodiscard]] std::string process_event_payload(std::string_view application_id, std::uint64_t process_id,
                                                const system::ProcessEvent& event);

}  // namespace vantrel::sdk::process
