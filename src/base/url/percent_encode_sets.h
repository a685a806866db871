// The percent-encode sets of the URL Standard: which bytes of each part of a URL a browser writes
// as "%XX" (upper-case hex). Every set holds the C0 controls, DEL and every non-ASCII byte; "%"
// itself is never encoded, so text that is already encoded stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::url {

enum class EncodeSet {
    c0_control,     // an opaque path
    fragment,       // and space " < > `
    query,          // and space " # < >
    special_query,  // the query set and ' (http, https and the other special schemes)
    path,           // the query set and ? ` { }
    userinfo,       // the path set and / : ; = @ [ \ ] ^ |
};

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set);

}  // namespace vantrel::url
