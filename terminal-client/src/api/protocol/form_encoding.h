// The key post's form (application/x-www-form-urlencoded).
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tuiostrel {

// A form: text keys (unique) to text values. Its order on the wire carries no meaning.
using Form = std::map<std::string, std::string>;

// "k=v&k2=v2", each key and value form-encoded; an empty form gives "".
std::string encode_form(const Form& form);

}  // namespace tuiostrel
