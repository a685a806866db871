// The failures of the process manager and their texts.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "base/error.h"

namespace vantrel::system {

// One failure, told apart by `kind`, with the fields that kind uses filled in and the others left
// empty or zero. Build it with the static functions below, which keep kind and fields in step.
struct ProcessManagerError {
    enum class Kind {
        process_not_found,
        zero_capacity,
        supervisor_stopped,
        event_channel_closed,
        not_ready_in_time,
        exited_before_ready,
        supervisor_failed,
        io,
    };

    Kind kind;
    // Stays 0 for zero_capacity and io, whose texts name no process; the manager's ids start at 1.
    std::uint64_t id = 0;
    std::string message;  // supervisor_failed
    Error io_error;       // io

    // These functions initialise by position, so the braces follow the order of the fields: kind,
    // id, message, io_error. Moving a field means changing each of them.
    static ProcessManagerError process_not_found(std::uint64_t id) { return {Kind::process_not_found, id, {}, {}}; }
    static ProcessManagerError zero_capacity() { return {Kind::zero_capacity, 0, {}, {}}; }
    static ProcessManagerError supervisor_stopped(std::uint64_t id) { return {Kind::supervisor_stopped, id, {}, {}}; }
    static ProcessManagerError event_channel_closed(std::uint64_t id) {
        return {Kind::event_channel_closed, id, {}, {}};
    }
    static ProcessManagerError not_ready_in_time(std::uint64_t id) { return {Kind::not_ready_in_time, id, {}, {}}; }
    static ProcessManagerError exited_before_ready(std::uint64_t id) {
        return {Kind::exited_before_ready, id, {}, {}};
    }
    static ProcessManagerError supervisor_failed(std::string message, std::uint64_t id) {
        return {Kind::supervisor_failed, id, std::move(message), {}};
    }
    static ProcessManagerError io(Error error) { return {Kind::io, 0, {}, std::move(error)}; }
};

// Success carries a T, or nothing at all with the default of void.
template <class T = void>
using ProcessManagerResult = std::expected<T, ProcessManagerError>;

// "managed process 42 was not found", "process 1 did not become ready in time", ...;
// an Io error is the system's text alone.
[[nodiscard]] std::string format_process_manager_error(const ProcessManagerError& error);

}  // namespace vantrel::system
