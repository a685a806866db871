// Percent-encoding of values placed into URLs.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::net {

// Encodes every byte except the unreserved characters (A-Z a-z 0-9 - . _ ~) as "%XX", so the
// value stays one query component: "/a b&c=d" gives "%2Fa%20b%26c%3Dd".
std::string percent_encode_component(std::string_view value);

}  // namespace vantrel::net
