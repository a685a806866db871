// The key post's form (application/x-www-form-urlencoded).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/text/percent_encoding.h"

namespace tuiostrel {

// A form: text keys (unique) to text values. Its order on the wire carries no meaning.
using Form = std::map<std::string, std::string>;

// "k=v&k2=v2", each key and value form-encoded; an empty form gives "".
inline std::string encode_form(const Form& form) {
    std::string out;
    for (const auto& [key, value] : form) vantrel::text::append_form_pair(out, key, value);
    return out;
}

}  // namespace tuiostrel
