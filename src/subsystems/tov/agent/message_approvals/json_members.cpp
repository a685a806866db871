/*
 * Lenient lookups in JSON messages: absence and a wrong type both come back as null or an empty
 * optional.
 */
#include "subsystems/tov/agent/message_approvals/json_members.h"

#include <limits>

namespace vantrel::tov {

const json::Value* value_at(const json::Value& value, const char* pointer) {
    const json::Value::json_pointer path(pointer);
    // The result points into `value`, so it must not outlive that document or a change to it.
    return value.contains(path) ? &value.at(path) : nullptr;
}

std::optional<std::string> text_at(const json::Value& value, const char* pointer) {
    const json::Value* found = value_at(value, pointer);
    if (found == nullptr || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<std::int64_t> json_int64(const json::Value& value) {
    // Unsigned numbers are tested first because is_number_integer is true for them as well;
    // without the range check, 9223372036854775808 would turn negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

}  // namespace vantrel::tov
