/*
 * Turns the raw stdout chunks of one process into splash messages. The forwarding coroutine takes
 * process events from its channel, feeds stdout bytes to a splitter that lives as long as the
 * task, and emits one event per completed line. Each line is cleaned and decoded first, then
 * reduced to its message if it is a JSON event.
 */
#include "system/subsystem/subsystem_output.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/deferred.hpp>

#include "base/json/node.h"
#include "base/text/utf8.h"

namespace vantrel::system {

namespace asio = boost::asio;

namespace {

// The last member of that name, as JSON readers that keep one value per key see it.
const json::Node* member(const json::Node& object, std::string_view name) {
    // The scan does not stop at a match: {"event":"a","event":"b"} yields "b". The pointer leads
    // into the parsed tree and is good only while that lives.
    const json::Node* found = nullptr;
    for (const auto& [key, value] : object.members())
        if (key == name) found = &value;
    return found;
}

// A member of another type counts as absent, so {"message":5} has no message here.
const std::string* string_member(const json::Node& object, std::string_view name) {
    const json::Node* value = member(object, name);
    return value && value->kind() == json::Node::Kind::string ? &value->as_string() : nullptr;
}

}  // namespace

std::string subsystem_line_message(std::string_view line) {
    auto parsed = json::parse(line);
    if (!parsed || parsed->kind() != json::Node::Kind::object) return std::string(line);
    const json::Node& object = *parsed;
    const std::string* event = string_member(object, "event");
    if (!event) return std::string(line);

    const std::string* message = string_member(object, "message");
    // {"event":"error","message":"no port"} becomes "error: no port".
    if (*event == "error") return message ? "error: " + *message : std::string("error");
    if (*event == "starting") {
        // A stage takes precedence over the message by its mere presence: if it is not a string,
        // the text is "starting" even when there is a message.
        if (member(object, "stage")) {
            const std::string* stage = string_member(object, "stage");
            return stage ? *stage : std::string("starting");
        }
        return message ? *message : std::string("starting");
    }
    return message ? *message : *event;
}

std::string SubsystemLineSplitter::complete_line(std::string_view line) {
    while (line.ends_with('\r')) line.remove_suffix(1);
    // Decoded per line and not per chunk, since a chunk may end in the middle of a UTF-8 sequence.
    return text::from_utf8_lossy(line);
}

asio::awaitable<void> forward_subsystem_output(std::shared_ptr<LifecycleEventEmitter> app, SubsystemId id,
                                               rt::Receiver<ProcessEvent> events) {
    SubsystemLineSplitter lines;
    for (;;) {
        auto [ec, event] = co_await events.async_receive(asio::as_tuple(asio::deferred));
        if (ec || !event) co_return;
        const auto* chunk = std::get_if<ProcessEvent::Stdout>(&event->value);
        // Other events are taken and dropped, which keeps the unbounded channel from filling up
        // with them.
        if (!chunk) continue;
        lines.feed(chunk->bytes, [&](std::string line) {
            LifecycleEvent output{LifecycleEvent::SubsystemOutput{id, subsystem_line_message(line)}};
            emit_lifecycle_event(app.get(), std::move(output));
        });
    }
}

}  // namespace vantrel::system
