// Reading keys of the stored screen reply without throwing. A key of another type counts as
// missing; the "require" forms turn that into an error that names the key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace tuiostrel::reply {

// Failure texts, shared with the tests.
[[nodiscard]] std::string not_present(std::string_view path);  // "<path> not present"
[[nodiscard]] std::string not_a(std::string_view path, std::string_view type);  // "<path> is not <type>"
inline constexpr std::string_view kIdNotPresent = "ID not present";
inline constexpr std::string_view kString = "a string";
inline constexpr std::string_view kInteger = "an integer";
inline constexpr std::string_view kNonNegative = "a non-negative integer";
inline constexpr std::string_view kObject = "an object";

// The value of the key, or null when the value is not an object or has no such key.
[[nodiscard]] const nlohmann::json* find(const nlohmann::json& object, std::string_view key);

// A number without fraction in the signed 64-bit range.
[[nodiscard]] std::optional<std::int64_t> as_integer(const nlohmann::json* value);
// A number without fraction from 0 up.
[[nodiscard]] std::optional<std::uint64_t> as_non_negative(const nlohmann::json* value);
[[nodiscard]] const std::string* as_string(const nlohmann::json* value);

// The low 16 bits, as the screen's coordinates and lengths keep them.
[[nodiscard]] inline std::uint16_t low16(std::uint64_t value) { return static_cast<std::uint16_t>(value); }
[[nodiscard]] inline std::uint16_t low16(std::int64_t value) {
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(value));
}

// `path` names the key in the error text ("width", "output[2].col").
[[nodiscard]] vantrel::ErrorOr<std::int64_t> require_integer(const nlohmann::json& object, std::string_view key,
                                                             std::string_view path);
[[nodiscard]] vantrel::ErrorOr<std::uint64_t> require_non_negative(const nlohmann::json& object,
                                                                   std::string_view key, std::string_view path);
[[nodiscard]] vantrel::ErrorOr<std::string> require_string(const nlohmann::json& object, std::string_view key,
                                                           std::string_view path);

}  // namespace tuiostrel::reply
