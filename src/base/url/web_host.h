// The host of an http, https or file URL as a browser reads it (the URL Standard's host parser
// for those schemes), in the one ASCII form that every check reads and every sender sends:
//   "[...]"      an IPv6 address, in its shortest form ("[0:0::1]" gives "[::1]")
//   dotted IPv4  whichever way it was written: "0x7f.1", "2130706433", "１２７.０.０.１"
//   a domain     percent-decoded, then mapped to ASCII (domain_to_ascii.h): "ｌｏｃａｌｈｏｓｔ"
//                and "%EF%BD%8Cocalhost" give "localhost"
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::url {

// Fails with "empty host", "invalid IPv6 address", "invalid international domain name",
// "invalid domain character" or "invalid IPv4 address".
ErrorOr<std::string> parse_web_host(std::string_view input);

}  // namespace vantrel::url
