/*
 * Joins a form's pairs into one encoded text, in the map's sorted key order.
 */
#include "api/protocol/form_encoding.h"

#include "base/text/percent_encoding.h"

namespace tuiostrel {

std::string encode_form(const Form& form) {
    std::string out;
    for (const auto& [key, value] : form) vantrel::text::append_form_pair(out, key, value);
    return out;
}

}  // namespace tuiostrel
