#include "base/json/counting_iterator.h"
#include "base/json/node.h"
#include "base/json/plain_parse.h"
#include "base/json/tree_builder.h"

namespace vantrel::json {

ErrorOr<Node> parse(std::string_view text) {
    // Valid JSON, the common case, is read in one pass; the slow way gives every error's text.
    if (auto tree = detail::parse_plain(text)) return std::move(*tree);
    return detail::parse_with_lexer(text);
}

ErrorOr<Node> parse(std::shared_ptr<const std::string> text, ParseOptions options) {
    if (auto tree = detail::parse_plain(text, options)) return std::move(*tree);
    return detail::parse_with_lexer(*text);
}

ErrorOr<Node> detail::parse_with_lexer(std::string_view text) {
    // nlohmann skips a byte order mark; the strict reader refuses it.
    if (text.starts_with("\xEF\xBB\xBF"))
        return std::unexpected(error_at(Position{1, 1}, std::string(messages::expected_value)));

    detail::ReadState read{.begin = text.data()};
    detail::TreeBuilder builder(text, read);
    const detail::CountingIterator first(text.data(), &read);
    const detail::CountingIterator last(text.data() + text.size(), &read);
    bool accepted = false;
    try {
        accepted = Value::sax_parse(first, last, &builder, Value::input_format_t::json, true, false);
    } catch (const Value::exception&) {
        accepted = false;  // the builder explains the failure below
    }
    return builder.finish(accepted);
}

std::optional<Value> parse_value(std::string_view text) {
    auto node = parse(text);
    if (!node) return std::nullopt;
    return std::move(*node).to_value();
}

}  // namespace vantrel::json
