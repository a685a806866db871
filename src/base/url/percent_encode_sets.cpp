/*
 * Appends text to a URL, writing each byte outside printable ASCII or in the chosen set's list as
 * an escape.
 */
#include "base/url/percent_encode_sets.h"

#include <fmt/format.h>

namespace vantrel::url {

namespace {

// The printable ASCII that each set adds to the C0 control set.
std::string_view added_by(EncodeSet set) {
    switch (set) {
        case EncodeSet::c0_control: return "";
        case EncodeSet::fragment: return " \"<>`";
        case EncodeSet::query: return " \"#<>";
        case EncodeSet::special_query: return " \"#<>'";
        case EncodeSet::path: return " \"#<>?`{}";
        case EncodeSet::userinfo: return " \"#<>?`{}/:;=@[\\]^|";
    }
    return "";
}

}  // namespace

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set) {
    const std::string_view added = added_by(set);
    for (const char ch : text) {
        // The unsigned value keeps bytes from 0x80 up from turning negative where char is signed;
        // the bytes C3 A9 of "é" become "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7E || added.find(ch) != std::string_view::npos)
            out += fmt::format("%{:02X}", c);
        else
            out += ch;
    }
}

}  // namespace vantrel::url
