/*
 * Trims and upper-cases the method before checking it, so " trace " is refused just as "TRACE" is,
 * and the checked text is the one returned.
 */
#include "sdk/http/http_method.h"

#include <fmt/format.h>

#include "base/text/utf8.h"
#include "net/header_check.h"
#include "sdk/http/http_texts.h"

namespace vantrel::sdk::http {

ErrorOr<std::string> parse_http_method(std::string_view text) {
    std::string method(vantrel::text::trim(text));
    for (char& c : method)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // A blank text fails here, since an HTTP token has at least one character.
    if (!net::is_http_token(method))
        return make_error(fmt::format(fmt::runtime(texts::invalid_method), texts::invalid_method_detail));
    if (method == "TRACE" || method == "CONNECT")
        return make_error(fmt::format(fmt::runtime(texts::method_not_allowed), method));
    return method;
}

}  // namespace vantrel::sdk::http
