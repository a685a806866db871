// application/x-www-form-urlencoded, for request bodies and query pairs.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tuiostrel {

// A form: text keys (unique) to text values. Its order on the wire carries no meaning.
using Form = std::map<std::string, std::string>;

// Letters, digits and * - . _ stay; a space becomes "+"; every other byte is %XX (upper case).
std::string form_urlencode(std::string_view text);

// "k=v&k2=v2", each key and value encoded; an empty form gives "".
std::string encode_form(const Form& form);

// The reverse, for the fake server and tests: "+" is a space, %XX a byte (a bad escape stays
// as it is).
std::string form_urldecode(std::string_view text);

}  // namespace tuiostrel
