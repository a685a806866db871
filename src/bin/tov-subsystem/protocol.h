// The line protocol with the host: control lines on standard output (one compact JSON
// object per line, members in byte order of their names) and commands on standard input.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/reader.h"
#include "base/json/value.h"

namespace vantrel::tov {

// Writes one control line and flushes it; the I/O error of the write, if any.
ErrorOr<void> emit_control_message(const json::Value& message);
// The "error" line: {"event":"error","fatal":true,"message":text}.
ErrorOr<void> emit_fatal_error(std::string_view text);

json::Value starting_message();
json::Value status_message();
json::Value ready_message(std::string_view http_address);
json::Value stopping_message();
json::Value stopped_message();

// The compact text of a control line (without its line feed).
std::string control_line(const json::Value& message);

// One command line of standard input: {"event":"..."} or ["..."].
struct SubsystemCommand {
    std::string event;
};

ErrorOr<SubsystemCommand> parse_subsystem_command(std::string_view line);

// Where control lines go; tests point it at a pipe.
void set_control_output_fd(int fd);

}  // namespace vantrel::tov

namespace vantrel::json {
template <>
struct Record<tov::SubsystemCommand> {
    static constexpr std::string_view name = "SubsystemCommand";
    static constexpr bool array_form = true;
    static constexpr auto fields = std::make_tuple(required("event", &tov::SubsystemCommand::event));
};
}  // namespace vantrel::json
