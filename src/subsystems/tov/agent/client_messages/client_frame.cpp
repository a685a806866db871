/*
 * Reads a page's text once, at construction, and keeps the trimmed range, the JSON tree and the
 * value for the accessors. A text that is not JSON leaves both readings empty, which the accessors
 * report as no object and an empty type.
 */
#include "subsystems/tov/agent/client_messages/client_frame.h"

#include "base/text/utf8.h"

namespace vantrel::tov {

namespace {

bool only_json_white_space(std::string_view text) {
    return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

}  // namespace

ClientFrame::ClientFrame(std::string text) : text_(std::move(text)) {
    // Views text_, not the parameter, which has been moved from by now.
    const std::string_view whole(text_);
    const std::string_view trimmed = text::trim(whole);
    // Kept as an offset, since a view could dangle once the frame is moved or copied. For "  {} "
    // the offset is 2 and the size 2.
    trimmed_at_ = trimmed.empty() ? 0 : static_cast<std::size_t>(trimmed.data() - whole.data());
    trimmed_size_ = trimmed.size();
    if (auto node = json::parse(trimmed)) {
        // The value is taken from the node before the node is moved away.
        value_ = node->to_value();
        node_ = std::move(*node);
        as_sent_ = only_json_white_space(whole.substr(0, trimmed_at_)) &&
                   only_json_white_space(whole.substr(trimmed_at_ + trimmed_size_));
    }
}

std::string_view ClientFrame::type() const {
    const json::Value* message = object();
    if (message == nullptr) return {};
    const auto type = message->find("type");
    // Empty stands for three cases alike: no "type", one that is no string, and an empty string.
    // The view returned below points into value_, so it must not outlive the frame.
    if (type == message->end() || !type->is_string()) return {};
    return type->get_ref<const std::string&>();
}

}  // namespace vantrel::tov
