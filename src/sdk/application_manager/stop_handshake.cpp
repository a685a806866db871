/*
 * Asks the main window to stop an application and suspends until it answers or the deadline
 * passes. The sending half of a oneshot channel is filed in the manager's pending map under a
 * fresh request id, the event carries that id out, and the receiving half is awaited. The map is
 * shared with the command that delivers the answer, so it is touched under acknowledgements_mutex.
 */
#include "sdk/application_manager/stop_handshake.h"

#include <mutex>
#include <optional>

#include <boost/asio/deferred.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>

#include "base/text/uuid.h"
#include "runtime/oneshot.h"
#include "runtime/select.h"
#include "sdk/application_manager/manager_texts.h"

namespace vantrel::sdk::application_manager {

namespace asio = boost::asio;

namespace {

using Acknowledgement = std::optional<std::string>;

// An empty answer means the window stopped the application; a text in it is the failure and is
// passed on unchanged.
ErrorOr<void> result_of(Acknowledgement answer) {
    if (answer) return make_error(std::move(*answer));
    return {};
}

// The answer, or none when the channel closed or the deadline passed; an answer that is there
// wins over an expired deadline.
asio::awaitable<std::optional<Acknowledgement>> wait_for_answer(rt::OneshotReceiver<Acknowledgement>& answer,
                                                                std::chrono::nanoseconds limit) {
    asio::steady_timer deadline(co_await asio::this_coro::executor, limit);
    auto r = co_await rt::select(answer.async_receive(asio::deferred), deadline.async_wait(asio::deferred));
    if (auto& received = r.get<0>()) {
        auto& [ec, value] = *received;
        if (!ec && value) co_return std::move(*value);
    }
    // This is the outer optional left empty, meaning no answer at all. An answer that holds an
    // empty Acknowledgement is a success, so the two levels must not be merged.
    co_return std::nullopt;
}

}  // namespace

asio::awaitable<ErrorOr<void>> request_application_stop(packages::ApplicationPackageManager& manager,
                                                        dispatch::PageEvents& events, std::string application_id) {
    const std::string request_id = Uuid::new_v4().to_string();
    auto [sender, answer] = rt::oneshot<Acknowledgement>();
    {
        // The sender is filed before the event goes out, or a quick answer would find no entry and
        // be lost. The lock ends with this block: held across the wait, it would block the very
        // command that brings the answer.
        std::lock_guard lock(manager.acknowledgements_mutex);
        manager.pending_acknowledgements.insert_or_assign(request_id, std::move(sender));
    }

    ErrorOr<void> result;
    auto emitted = events.emit_to("main", "application-manager://stopping",
                                  json::OrderedValue{{"applicationId", application_id}, {"requestId", request_id}});
    if (!emitted) {
        result = std::unexpected(std::move(emitted.error()));
    } else if (auto received = co_await wait_for_answer(answer, manager.acknowledgement_wait)) {
        result = result_of(std::move(*received));
    } else {
        result = make_error(std::string(texts::not_acknowledged));
    }

    // Discards the sender after a timeout or a failed emit. Once an answer was delivered the entry
    // is already gone and the erase does nothing.
    std::lock_guard lock(manager.acknowledgements_mutex);
    manager.pending_acknowledgements.erase(request_id);
    co_return result;
}

}  // namespace vantrel::sdk::application_manager
