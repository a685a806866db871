/*
 * Turns an application message into text by visiting the variant: each alternative has an overload
 * that writes its name and hands any key, mouse record or string it carries to the matching
 * formatter.
 */
#include "api/keys/message_text.h"

#include <fmt/format.h>

#include "api/keys/key_text.h"
#include "api/keys/text_literals.h"

namespace tuiostrel {

namespace {

// std::visit needs a match for every alternative of AppMessage, so a new message without an
// overload here fails to compile.
struct MessageText {
    std::string operator()(const message::Input& m) const { return "Input(" + to_string(m.key) + ")"; }
    std::string operator()(const message::MoveCursor& m) const {
        return fmt::format("MoveCursor({}, {}, {})", m.dx, m.dy, to_string(m.key));
    }
    std::string operator()(const message::MouseEvent& m) const { return "MouseEvent(" + to_string(m.mouse) + ")"; }
    // Escaping keeps a text of several lines on one log line.
    std::string operator()(const message::PastEvent& m) const { return "PastEvent(" + string_literal(m.text) + ")"; }
    std::string operator()(const message::Fetch& m) const { return "Fetch(" + to_string(m.key) + ")"; }
    std::string operator()(const message::Pco& m) const {
        return fmt::format("Pco(({}, {}))", string_literal(m.command), m.wait ? "true" : "false");
    }
    std::string operator()(const message::Ping&) const { return "Ping"; }
    std::string operator()(const message::Render&) const { return "Render"; }
    std::string operator()(const message::Resize&) const { return "Resize"; }
    std::string operator()(const message::Quit&) const { return "Quit"; }
};

}  // namespace

std::string to_string(const AppMessage& message) { return std::visit(MessageText{}, message); }

}  // namespace tuiostrel
