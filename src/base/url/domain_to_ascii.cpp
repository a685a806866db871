#include "base/url/domain_to_ascii.h"

#include <idn2.h>

#include <algorithm>
#include <memory>

#include "base/text/utf8.h"

namespace vantrel::url {

namespace {

struct Idn2Free {
    void operator()(char* text) const { idn2_free(text); }
};

bool is_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

ErrorOr<std::string> domain_to_ascii(std::string_view domain) {
    // The mapping of ASCII is lower case and nothing else; libidn2 would also apply the hyphen
    // rules of registered names, which browsers do not ("r3---sn-x.example" is a host).
    if (is_ascii(domain)) return text::lower_ascii(domain);
    if (!text::is_valid_utf8(domain) || domain.find('\0') != std::string_view::npos)
        return make_error(std::string(kInvalidDomainName));
    char* mapped = nullptr;
    const std::string input(domain);
    if (idn2_to_ascii_8z(input.c_str(), &mapped, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL) != IDN2_OK || !mapped)
        return make_error(std::string(kInvalidDomainName));
    const std::unique_ptr<char, Idn2Free> owned(mapped);
    return std::string(owned.get());
}

}  // namespace vantrel::url
