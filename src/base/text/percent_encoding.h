// Percent-encoding ("%XX" escapes) both ways, in its two forms: one URL component (RFC 3986),
// and application/x-www-form-urlencoded, where a space is "+". Encoders write upper-case hex.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::text {

// Every byte except the unreserved characters (A-Z a-z 0-9 - . _ ~) becomes "%XX", so the
// value stays one URL component: "/a b&c=d" gives "%2Fa%20b%26c%3Dd".
std::string percent_encode_component(std::string_view bytes);

// A form field: A-Z a-z 0-9 * - . _ stay, a space becomes "+", every other byte "%XX":
// "a b~" gives "a+b%7E".
std::string form_urlencode(std::string_view bytes);

// "%XX" (hex of either case) becomes the byte XX (a malformed escape is kept as it is); with
// `plus_as_space` (a form field), "+" becomes a blank. Returns raw bytes.
std::string percent_decode(std::string_view text, bool plus_as_space = false);

// Appends "key=value", each form-encoded, to a form or query, after a "&" unless it is empty.
void append_form_pair(std::string& form, std::string_view key, std::string_view value);

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// The "key=value" pairs of a form or query in their order, each side decoded as a form field
// (raw bytes). Empty pieces between "&" are skipped; a piece without "=" has an empty value;
// the value runs from the first "=" to the next "&".
FormPairs decode_form_pairs(std::string_view form);

}  // namespace vantrel::text
