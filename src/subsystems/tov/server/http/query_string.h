// Query strings read as application/x-www-form-urlencoded fields.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::tov {

// "+" is a space, "%XX" a byte; the bytes are read as UTF-8 with invalid sequences replaced.
std::string form_decode(std::string_view text);

// The fields whose names are listed, decoded; other names are skipped; a listed name that
// occurs twice fails with "duplicate field `name`". A piece without "=" has an empty value.
ErrorOr<std::map<std::string, std::string>> read_query_fields(std::string_view query,
                                                              std::initializer_list<std::string_view> names);

}  // namespace vantrel::tov
