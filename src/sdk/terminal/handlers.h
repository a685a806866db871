// The terminal commands and their arguments. Starting needs "terminal:open" (checked by the
// row); writing, resizing and stopping need instead that the calling application owns the
// session. The blocking work runs on the blocking pool.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "base/json/call_arguments.h"
#include "base/json/record.h"
#include "shell/dispatch/command_row.h"
#include "sdk/application_request.h"
#include "sdk/terminal/session_start.h"

namespace vantrel::sdk::terminal::handlers {

using StartCommand = ApplicationRequest<TerminalStartRequest>;

// `data` is raw bytes, not text, so it can carry control characters or a part of a UTF-8
// character.
struct WriteCommand {
    std::string application_id;
    std::uint64_t terminal_id = 0;
    std::vector<std::uint8_t> data;
};

// cols comes first here, but TerminalSize takes rows first, so the handler builds it as {rows,
// cols}; both have the same type and a swap would compile.
struct ResizeCommand {
    std::string application_id;
    std::uint64_t terminal_id = 0;
    std::uint16_t cols = 0;
    std::uint16_t rows = 0;
};

// The grace times of a stop are not an argument: they come from the service's own timings.
struct StopCommand {
    std::string application_id;
    std::uint64_t terminal_id = 0;
};

// {"id": terminal id}
boost::asio::awaitable<dispatch::Reply> start(dispatch::CommandCall call, StartCommand args);
// null
boost::asio::awaitable<dispatch::Reply> write(dispatch::CommandCall call, WriteCommand args);
// The owner is checked before the job is queued, so a foreign terminal id is refused without
// taking a pool thread.
boost::asio::awaitable<dispatch::Reply> resize(dispatch::CommandCall call, ResizeCommand args);
boost::asio::awaitable<dispatch::Reply> stop(dispatch::CommandCall call, StopCommand args);

}  // namespace vantrel::sdk::terminal::handlers

// Like the specializations below, this must be declared before the first use that would
// instantiate the template, so it stays in the header with the commands.
template <>
struct vantrel::json::Record<vantrel::sdk::terminal::TerminalStartRequest> {
    using Request = sdk::terminal::TerminalStartRequest;
    static constexpr std::string_view name = "TerminalStartRequest";
    // Just command and args may be left out: {"terminalKey": "t1", "cols": 80, "rows": 24} asks
    // for the default shell.
    static constexpr auto fields =
        std::make_tuple(defaulted("command", &Request::command), defaulted("args", &Request::args),
                        required("terminalKey", &Request::terminal_key), required("cols", &Request::cols),
                        required("rows", &Request::rows));
};

template <>
struct vantrel::json::Arguments<vantrel::sdk::terminal::handlers::WriteCommand> {
    using Args = sdk::terminal::handlers::WriteCommand;
    // The strings are the keys callers send: a member can be renamed here, a key cannot without
    // breaking them.
    static constexpr auto fields =
        std::make_tuple(required("applicationId", &Args::application_id), required("terminalId", &Args::terminal_id),
                        required("data", &Args::data));
};

template <>
struct vantrel::json::Arguments<vantrel::sdk::terminal::handlers::ResizeCommand> {
    using Args = sdk::terminal::handlers::ResizeCommand;
    // A crossed cols and rows pair would compile and turn the size around.
    static constexpr auto fields =
        std::make_tuple(required("applicationId", &Args::application_id), required("terminalId", &Args::terminal_id),
                        required("cols", &Args::cols), required("rows", &Args::rows));
};

template <>
struct vantrel::json::Arguments<vantrel::sdk::terminal::handlers::StopCommand> {
    using Args = sdk::terminal::handlers::StopCommand;
    // Both are required, so the member's initial 0 does not stand in for an id the caller left
    // out.
    static constexpr auto fields =
        std::make_tuple(required("applicationId", &Args::application_id), required("terminalId", &Args::terminal_id));
};
