// The pages' events: "event|listen" {event, handler} the handler's id, "event|unlisten"
// {event, eventId}, "event|emit" {event, payload} to every page, "event|emit_to"
// {target, event, payload} to the pages of one label. An absent payload is null.
#include <cstdint>
#include <optional>
#include <string>

#include "base/json/call_arguments.h"
#include "base/json/value.h"
#include "shell/bridge/commands.h"
#include "shell/shell_texts.h"

namespace vantrel::shell::detail {
namespace {

struct Listen {
    std::string event;
    std::uint64_t handler = 0;
};

struct Unlisten {
    std::string event;
    std::uint64_t event_id = 0;
};

struct Emit {
    std::string event;
    // Empty when the page sent no payload; emit_event then puts null in its place.
    std::optional<json::Value> payload;
};

struct EmitTo {
    std::string target;
    std::string event;
    std::optional<json::Value> payload;
};

}  // namespace
}  // namespace vantrel::shell::detail

template <>
struct vantrel::json::Arguments<vantrel::shell::detail::Listen> {
    using Args = vantrel::shell::detail::Listen;
    // Both are required, so a call without either never becomes a Listen.
    static constexpr auto fields = std::make_tuple(required("event", &Args::event), required("handler", &Args::handler));
};

template <>
struct vantrel::json::Arguments<vantrel::shell::detail::Unlisten> {
    using Args = vantrel::shell::detail::Unlisten;
    // The page's key is "eventId", and its value is what "event|listen" replied.
    static constexpr auto fields = std::make_tuple(required("event", &Args::event), required("eventId", &Args::event_id));
};

template <>
struct vantrel::json::Arguments<vantrel::shell::detail::Emit> {
    using Args = vantrel::shell::detail::Emit;
    static constexpr auto fields = std::make_tuple(required("event", &Args::event), optional("payload", &Args::payload));
};

template <>
struct vantrel::json::Arguments<vantrel::shell::detail::EmitTo> {
    using Args = vantrel::shell::detail::EmitTo;
    static constexpr auto fields =
        std::make_tuple(required("target", &Args::target), required("event", &Args::event),
                        optional("payload", &Args::payload));
};

namespace vantrel::shell::detail {
namespace {

// The page picks the id itself: a call with handler 7 stores 7 under the caller's label and gets 7
// back, which it later passes as eventId to unlisten.
dispatch::Reply listen(const dispatch::CommandCall& call, Listen args) {
    const auto shell = TRY(call.service<ShellCommandServices>("shell"));
    // Without this check, a label whose webview has gone would gain a listener entry that no
    // emission could reach.
    if (!shell->windows.find_webview(call.webview())) return make_error(texts::webview_not_found(call.webview()));
    shell->events.listen_page(call.webview(), args.event, args.handler);
    return json::OrderedValue(args.handler);
}

// Needs no webview lookup: an unknown label, event or id leaves the listeners as they are, and the
// reply is null all the same.
dispatch::Reply unlisten(const dispatch::CommandCall& call, Unlisten args) {
    const auto shell = TRY(call.service<ShellCommandServices>("shell"));
    shell->events.unlisten_page(call.webview(), args.event, args.event_id);
    return json::OrderedValue(nullptr);
}

// To the pages of `target`, or to every page when it is null.
dispatch::Reply emit_event(const dispatch::CommandCall& call, const std::string* target, const std::string& event,
                           std::optional<json::Value> payload) {
    const auto shell = TRY(call.service<ShellCommandServices>("shell"));
    // An absent payload and an explicit null end up alike, so listeners get null in both cases.
    shell->events.emit(target, event, payload ? std::move(*payload) : json::Value(nullptr));
    return json::OrderedValue(nullptr);
}

dispatch::Reply emit(const dispatch::CommandCall& call, Emit args) {
    // The null target means every listening page, the caller's own included, and also the native
    // listeners.
    return emit_event(call, nullptr, args.event, std::move(args.payload));
}

dispatch::Reply emit_to(const dispatch::CommandCall& call, EmitTo args) {
    // The pointer into args is good for the whole call, because the emission builds its script and
    // hands it to the pages before returning. Native listeners are not reached this way.
    return emit_event(call, &args.target, args.event, std::move(args.payload));
}

using dispatch::command;

constexpr dispatch::CommandRow rows[] = {
    command<&listen>("event|listen", admitted_pages),
    command<&unlisten>("event|unlisten", admitted_pages),
    command<&emit>("event|emit", admitted_pages),
    command<&emit_to>("event|emit_to", admitted_pages),
};

}  // namespace

// The rows have static storage, so the span stays valid after the return.
std::span<const dispatch::CommandRow> event_commands() { return rows; }

}  // namespace vantrel::shell::detail
