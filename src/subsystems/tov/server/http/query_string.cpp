#include "subsystems/tov/server/http/query_string.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/text/percent_encoding.h"
#include "base/text/utf8.h"

namespace vantrel::tov {

std::string form_decode(std::string_view text) {
    return text::from_utf8_lossy(text::percent_decode(text, /*plus_as_space=*/true));
}

ErrorOr<std::map<std::string, std::string>> read_query_fields(std::string_view query,
                                                              std::initializer_list<std::string_view> names) {
    std::map<std::string, std::string> out;
    std::size_t start = 0;
    while (start <= query.size()) {
        auto amp = query.find('&', start);
        auto piece = query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        start = amp == std::string_view::npos ? query.size() + 1 : amp + 1;
        if (piece.empty()) continue;
        auto eq = piece.find('=');
        auto name = form_decode(piece.substr(0, eq));
        auto value = eq == std::string_view::npos ? std::string{} : form_decode(piece.substr(eq + 1));
        if (std::find(names.begin(), names.end(), name) == names.end()) continue;
        if (!out.emplace(name, std::move(value)).second) return make_error(fmt::format("duplicate field `{}`", name));
    }
    return out;
}

}  // namespace vantrel::tov
