// The blocking work of an SDK command (files, keychain, processes) as one task on the process's
// blocking pool, with an identifier of its own. A task that does not complete is reported with
// the command's own text, whose "{}" takes the runtime's description:
// "task {id} was cancelled" when the pool dropped the job or the wait was cancelled, "task {id}
// panicked with message {what}" when the work threw an exception, "task {id} panicked" when it
// threw something else.
//
//   auto work = [path]() -> ErrorOr<json::Value> { ... };
//   co_return co_await run_blocking_task<json::Value>("file read task failed: {}", std::move(work));
#pragma once

#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <string_view>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <fmt/format.h>

#include "base/error.h"
#include "runtime/blocking.h"
#include "runtime/task.h"

namespace vantrel::sdk {

template <class T>
boost::asio::awaitable<ErrorOr<T>> run_blocking_task(std::string_view failed_text, std::function<ErrorOr<T>()> work) {
    using Outcome = std::expected<ErrorOr<T>, rt::TaskFailure>;
    const std::uint64_t id = rt::next_task_id();
    // Exceptions must not leave a pool thread: the task ends as panicked instead.
    auto guarded = [work = std::move(work), id]() -> Outcome {
        try {
            return Outcome(std::in_place, work());
        } catch (...) {
            return std::unexpected(rt::TaskFailure::of_exception(id, std::current_exception()));
        }
    };
    auto outcome = co_await rt::run_blocking(std::move(guarded));
    rt::TaskFailure failure = rt::TaskFailure::cancelled(id);
    if (outcome) {
        if (*outcome) co_return std::move(**outcome);
        failure = std::move(outcome->error());
    }
    co_return make_error(fmt::format(fmt::runtime(failed_text), failure.description));
}

}  // namespace vantrel::sdk
