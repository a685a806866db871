// A subsystem's stdout lines, told to the splash window as "subsystemOutput" events.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "runtime/channel.h"
#include "runtime/spawn/line_splitter.h"
#include "system/lifecycle_events.h"
#include "system/supervision/process_event.h"
#include "system/subsystem/subsystem_definition.h"

namespace vantrel::system {

// What the splash shows for one line: for a JSON object with a string "event", its
// "message" (with the special cases of "error" and "starting"); anything else is the
// line itself.
[[nodiscard]] std::string subsystem_line_message(std::string_view line);

// Splits stdout chunks into lines: CRs and LFs at a line's end are dropped, invalid UTF-8
// becomes U+FFFD. A line without its line feed stays in the buffer.
class SubsystemLineSplitter {
public:
    template <class OnLine>
    void feed(std::string_view chunk, OnLine&& on_line) {
        for (const std::string& line : lines_.feed(chunk)) on_line(complete_line(line));
    }

private:
    static std::string complete_line(std::string_view line);
    process::LineSplitter lines_;
};

// The output task of one started process. It ends once the channel is closed and empty;
// an unfinished last line is dropped.
boost::asio::awaitable<void> forward_subsystem_output(std::shared_ptr<LifecycleEventEmitter> app, SubsystemId id,
                                                      rt::Receiver<ProcessEvent> events);

}  // namespace vantrel::system
