/*
 * Holds the pump's two stateless choices: which ready source goes next, and which message a
 * terminal event turns into, if any.
 */
#include "api/keys/pump_cycle.h"

#include "api/keys/key_conversion.h"

namespace tuiostrel {

std::optional<PumpSource> first_ready_source(const std::array<bool, 3>& ready, std::size_t start) {
    for (std::size_t i = 0; i < ready.size(); ++i) {
        // Wraps round the three sources: with events and render ready and start 1, it tries ping,
        // then finds render.
        std::size_t source = (start + i) % ready.size();
        if (ready[source]) return static_cast<PumpSource>(source);
    }
    return std::nullopt;
}

namespace {

struct EventMessage {
    std::optional<AppMessage> operator()(const term::KeyEvent& key) const {
        // Terminals may report releases and repeats as well; without this test one keystroke could
        // be sent more than once.
        if (key.kind != term::KeyEventKind::Press) return std::nullopt;
        return message::Input{to_app_key_event(key)};
    }
    std::optional<AppMessage> operator()(const term::MouseEvent& mouse) const { return message::MouseEvent{mouse}; }
    std::optional<AppMessage> operator()(const term::Resize&) const { return message::Resize{}; }
    std::optional<AppMessage> operator()(const term::FocusGained&) const { return std::nullopt; }
    std::optional<AppMessage> operator()(const term::FocusLost&) const { return std::nullopt; }
    std::optional<AppMessage> operator()(const term::Paste&) const { return std::nullopt; }
};

}  // namespace

std::optional<AppMessage> message_for_event(const term::Event& event) { return std::visit(EventMessage{}, event); }

}  // namespace tuiostrel
