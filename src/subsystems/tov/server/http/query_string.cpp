/*
 * Decodes form-encoded text and picks the wanted fields out of a query string, repairing invalid
 * UTF-8 in names and values alike.
 */
#include "subsystems/tov/server/http/query_string.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/text/percent_encoding.h"
#include "base/text/utf8.h"

namespace vantrel::tov {

std::string form_decode(std::string_view text) {
    // Percent-decoding comes first, so the bytes of "%C3%A9" are joined before they are read as
    // one UTF-8 character.
    return text::from_utf8_lossy(text::percent_decode(text, /*plus_as_space=*/true));
}

ErrorOr<std::map<std::string, std::string>> read_query_fields(std::string_view query,
                                                              std::initializer_list<std::string_view> names) {
    std::map<std::string, std::string> out;
    for (const auto& [raw_name, raw_value] : text::decode_form_pairs(query)) {
        auto name = text::from_utf8_lossy(raw_name);
        // Skipped before the duplicate check, so an unlisted name may repeat freely.
        if (std::find(names.begin(), names.end(), name) == names.end()) continue;
        auto value = text::from_utf8_lossy(raw_value);
        if (!out.emplace(name, std::move(value)).second) return make_error(fmt::format("duplicate field `{}`", name));
    }
    return out;
}

}  // namespace vantrel::tov
