// International domain names in the ASCII form that goes on the wire, mapped with libidn2: the
// library libcurl maps names with, so a name read here is the name libcurl would send.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::url {

// "invalid international domain name": a name that cannot be mapped.
inline constexpr std::string_view kInvalidDomainName = "invalid international domain name";

// A domain (UTF-8, already percent-decoded) in its ASCII form: an all-ASCII name in lower case
// and otherwise as written (as browsers and libcurl leave it); any other name through UTS #46
// non-transitional mapping to its "xn--" form ("ｌｏｃａｌｈｏｓｔ" gives "localhost", "127。0。0。1"
// gives "127.0.0.1", "bücher.de" gives "xn--bcher-kva.de"). Fails with kInvalidDomainName for text
// that is not UTF-8 and for a name the mapping refuses (a joiner out of context, a disallowed
// code point, labels that break the bidirectional rules).
ErrorOr<std::string> domain_to_ascii(std::string_view domain);

}  // namespace vantrel::url
