#include "base/json/value.h"

namespace vantrel::json {

// nlohmann's compact dump already writes strings the way we want: lower-case
// \u00xx for control characters, "/" and UTF-8 left alone, and with the replace
// handler each invalid UTF-8 sequence becomes U+FFFD instead of throwing.
std::string write(const Value& value) {
    return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

std::string write(const OrderedValue& value) {
    return value.dump(-1, ' ', false, OrderedValue::error_handler_t::replace);
}

}  // namespace vantrel::json
