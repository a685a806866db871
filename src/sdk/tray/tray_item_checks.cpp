/*
 * Validates a whole list before the tray is touched: first its size, then for each item the id,
 * its uniqueness and the trimmed label. It changes nothing, so the caller has to trim the labels
 * again.
 */
#include "sdk/tray/tray_item_checks.h"

#include <set>
#include <string_view>

#include <fmt/format.h>

#include "base/text/utf8.h"
#include "sdk/tray/tray_texts.h"

namespace vantrel::sdk::tray {

namespace {

bool is_control(char32_t cp) { return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F); }

bool is_valid_id(std::string_view id) {
    if (id.empty() || id.size() > texts::max_id_bytes) return false;
    // Steps by decoded characters, because bytes 0x80 to 0x9F also occur inside ordinary ones:
    // U+00C0 is C3 80. A length of 0 from the decoder rejects the id.
    for (std::size_t at = 0; at < id.size();) {
        char32_t cp = 0;
        const std::size_t length = text::decode_utf8(id, at, cp);
        if (length == 0 || is_control(cp)) return false;
        at += length;
    }
    return true;
}

}  // namespace

ErrorOr<void> check_tray_items(std::span<const ApplicationTrayItem> items) {
    if (items.size() > texts::max_items)
        return make_error(fmt::format(fmt::runtime(texts::too_many_items), texts::max_items));
    // The views borrow from `items`, which outlives the set.
    std::set<std::string_view> ids;
    for (const auto& item : items) {
        if (!is_valid_id(item.id)) return make_error(fmt::format(fmt::runtime(texts::invalid_id), item.id));
        if (!ids.insert(item.id).second) return make_error(fmt::format(fmt::runtime(texts::duplicate_id), item.id));
        const auto label = text::trim(item.label);
        if (label.empty() || label.size() > texts::max_label_bytes)
            return make_error(fmt::format(fmt::runtime(texts::label_length), item.id, texts::max_label_bytes));
    }
    return {};
}

}  // namespace vantrel::sdk::tray
