// The tables of one socket endpoint's connections, keyed by connection id: each connection's
// outgoing messages, the one-shot signal that ends its loop, its writer task and its running
// request tasks; and how many of the endpoint's connection loops are running.
//
// Every endpoint keeps one such set of tables for the life of its server. A connection loop
// counts itself first (count_handler), registers its entries once it has its channels (add) and
// removes them when it ends (remove). The shutdown closes every connection registered before it
// looked (close_all); a connection that registers later learns from add() that it came too late
// and ends by itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "base/text/uuid.h"
#include "runtime/oneshot.h"
#include "runtime/task.h"
#include "subsystems/tov/connection/concurrent_map.h"
#include "subsystems/tov/connection/drain.h"
#include "subsystems/tov/connection/log_category.h"
#include "subsystems/tov/connection/request_tasks.h"
#include "subsystems/tov/connection/ws_message.h"

namespace vantrel::tov {

// Carries nothing: firing it ends a connection loop.
struct Shutdown {};
using ShutdownSender = rt::OneshotSender<Shutdown>;
using ShutdownReceiver = rt::OneshotReceiver<Shutdown>;
using TaskHandleAny = rt::TaskHandle<void>;

template <class V>
using ConnTable = ConcurrentMap<Uuid, V, UuidHash>;

// What the shutdown and its drain wait need of every endpoint's tables.
class EndpointTables {
public:
    EndpointTables(const EndpointTables&) = delete;
    EndpointTables& operator=(const EndpointTables&) = delete;

    // Ends every connection registered so far; synchronous: it signals, it does not wait.
    virtual void close_all() = 0;

    // The endpoint's short name, as the drain wait logs it.
    [[nodiscard]] std::string_view name() const { return name_; }
    // How many of the endpoint's connection loops are running.
    [[nodiscard]] std::uint64_t handlers() const { return handlers_.load(); }

    // Keeps the handler count up for the life of a connection loop: the first action of the
    // loop (before its id is made) and the last (after its entries are gone).
    class Handler {
    public:
        explicit Handler(EndpointTables& tables) : tables_(tables) {
            tables_.handlers_.fetch_add(1);
            tables_.drain_.signal().notify_all();
        }
        ~Handler() {
            tables_.handlers_.fetch_sub(1);
            tables_.drain_.signal().notify_all();
        }
        Handler(const Handler&) = delete;
        Handler& operator=(const Handler&) = delete;

    private:
        EndpointTables& tables_;
    };
    [[nodiscard]] Handler count_handler() { return Handler(*this); }

protected:
    EndpointTables(std::string_view name, ConnectionDrain& drain) : name_(name), drain_(drain) {}
    ~EndpointTables() = default;

private:
    std::string_view name_;
    // Told whenever a connection loop starts or ends.
    ConnectionDrain& drain_;
    std::atomic<std::uint64_t> handlers_{0};
};

// How the shutdown closes one connection that has a sender.
enum class CloseOrder {
    // The loop's signal, then its writer and request tasks are aborted, then the close frame is
    // queued: the loop learns of the shutdown before its client can answer the close.
    signal_first,
    // The close frame, then the signal; the loop aborts its own tasks as it ends. Once awake,
    // the loop lets go of its writer, and a frame queued after that would never be written.
    close_frame_first,
};

template <class Signal>
struct EndpointOptions {
    std::string_view name;
    // How the shutdown's log names the endpoint's connections, all of them and one of them:
    // "closing {n} {connections}", "closing {connection}={id}".
    std::string_view connections;
    std::string_view connection;
    // What the signal carries when the shutdown fires it.
    Signal shutdown;
    CloseOrder order = CloseOrder::signal_first;
};

template <class Signal>
class ConnectionTables final : public EndpointTables {
public:
    using SignalSender = rt::OneshotSender<Signal>;

    // A connection's entries; an endpoint that has no use for one leaves it empty.
    struct Entries {
        std::optional<OutgoingSender> sender;
        SignalSender signal;
        std::optional<TaskHandleAny> writer;
        RequestTasksPtr request_tasks;
    };

    ConnectionTables(EndpointOptions<Signal> options, ConnectionDrain& drain)
        : EndpointTables(options.name, drain), options_(std::move(options)) {}

    // Registers a connection. False when the shutdown has closed the endpoint's connections
    // already: the entries are registered all the same, and the loop ends by itself.
    bool add(const Uuid& id, Entries entries) {
        std::lock_guard lock(registration_);
        if (entries.sender) senders.insert(id, std::move(*entries.sender));
        signals.insert(id, std::move(entries.signal));
        if (entries.writer) writers.insert(id, std::move(*entries.writer));
        if (entries.request_tasks) request_tasks.insert(id, std::move(entries.request_tasks));
        return !closed_;
    }

    // Removes every entry of a connection, aborting its writer and its request tasks.
    void remove(const Uuid& id) {
        senders.remove(id);
        signals.remove(id);
        abort_tasks(id);
    }

    void close_all() override {
        std::vector<Uuid> ids;
        {
            std::lock_guard lock(registration_);
            closed_ = true;
            ids = signals.keys();
        }
        log::info(kSocketLog, fmt::format("WS_SHUTDOWN: closing {} {}", ids.size(), options_.connections));
        for (const auto& id : ids) {
            log::info(kSocketLog, fmt::format("WS_SHUTDOWN: closing {}={}", options_.connection, id.to_string()));
            auto sender = senders.remove(id);
            if (options_.order == CloseOrder::close_frame_first) {
                queue_close(std::move(sender));
                fire(id);
            } else {
                fire(id);
                abort_tasks(id);
                queue_close(std::move(sender));
            }
        }
    }

    ConnTable<OutgoingSender> senders;
    ConnTable<SignalSender> signals;
    ConnTable<TaskHandleAny> writers;
    ConnTable<RequestTasksPtr> request_tasks;

private:
    void abort_tasks(const Uuid& id) {
        if (auto writer = writers.remove(id)) writer->abort();
        if (auto tasks = request_tasks.remove(id)) (*tasks)->abort_all();
    }
    void fire(const Uuid& id) {
        if (auto signal = signals.remove(id)) std::move(*signal).send(options_.shutdown);
    }
    static void queue_close(std::optional<OutgoingSender> sender) {
        if (sender) sender->send(WsMessage::close());
    }

    EndpointOptions<Signal> options_;
    // Registration and the shutdown's look at the connections exclude each other, so every
    // connection is either closed by the shutdown or knows that it came too late.
    std::mutex registration_;
    bool closed_ = false;
};

}  // namespace vantrel::tov
