/*
 * Looks up keys in parsed JSON and converts their values to plain C++ types, reporting a mismatch
 * through the return value. The require functions chain the steps: find yields a pointer into the
 * caller's object, an as_ conversion accepts that pointer (null included), and an empty result
 * becomes an error text. The pointers from find and as_string refer to the JSON itself, so they
 * must not outlive it or a change to it.
 */
#include "api/screen/reply_values.h"

#include <limits>

#include <fmt/format.h>

namespace tuiostrel::reply {

std::string not_present(std::string_view path) { return fmt::format("{} not present", path); }

std::string not_a(std::string_view path, std::string_view type) { return fmt::format("{} is not {}", path, type); }

const nlohmann::json* find(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::int64_t> as_integer(const nlohmann::json* value) {
    if (value == nullptr) return std::nullopt;
    // The unsigned test comes first because is_number_integer is also true for unsigned values.
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        // 9223372036854775808 is one above the signed maximum and would turn negative in the cast,
        // so it counts as no integer.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value->is_number_integer()) return value->get<std::int64_t>();
    return std::nullopt;
}

std::optional<std::uint64_t> as_non_negative(const nlohmann::json* value) {
    if (value == nullptr) return std::nullopt;
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    // A JSON value made from a signed C++ integer is stored as signed even when it is 5, so the
    // sign has to be checked here; -1 gives nullopt.
    if (value->is_number_integer()) {
        const auto i = value->get<std::int64_t>();
        if (i >= 0) return static_cast<std::uint64_t>(i);
    }
    return std::nullopt;
}

const std::string* as_string(const nlohmann::json* value) {
    // get_ptr gives null for a value of another type, where get would throw.
    return value == nullptr ? nullptr : value->get_ptr<const std::string*>();
}

vantrel::ErrorOr<std::int64_t> require_integer(const nlohmann::json& object, std::string_view key,
                                               std::string_view path) {
    const nlohmann::json* value = find(object, key);
    if (value == nullptr) return vantrel::make_error(not_present(path));
    // A key that holds JSON null was found, so it fails here as "is not an integer", not as "not
    // present".
    if (auto i = as_integer(value)) return *i;
    return vantrel::make_error(not_a(path, kInteger));
}

vantrel::ErrorOr<std::uint64_t> require_non_negative(const nlohmann::json& object, std::string_view key,
                                                     std::string_view path) {
    const nlohmann::json* value = find(object, key);
    if (value == nullptr) return vantrel::make_error(not_present(path));
    if (auto u = as_non_negative(value)) return *u;
    return vantrel::make_error(not_a(path, kNonNegative));
}

vantrel::ErrorOr<std::string> require_string(const nlohmann::json& object, std::string_view key,
                                             std::string_view path) {
    const nlohmann::json* value = find(object, key);
    if (value == nullptr) return vantrel::make_error(not_present(path));
    if (const std::string* s = as_string(value)) return *s;
    return vantrel::make_error(not_a(path, kString));
}

}  // namespace tuiostrel::reply
