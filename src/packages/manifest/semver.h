// Semantic versions (Semantic Versioning 2.0.0) and the requirements that select them:
//
//   auto version = TRY(parse_version("1.0.4"));
//   auto requirement = TRY(parse_version_requirement(">=1.0, <2"));
//   requirement.matches(version);  // true
//
// A requirement is "*" (any version) or comparators separated by commas, all of which must
// hold. A comparator is an operator ("=", ">", ">=", "<", "<=", "~", "^", or none, meaning
// "^") and a version whose minor and patch numbers may be left out or written "*", "x" or "X".
// A version with a pre-release matches only when a comparator names the same
// major.minor.patch with a pre-release of its own.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vantrel::packages {

// The dot-separated identifiers after "-": compared as the standard says (numbers below
// words, numbers by value, words by their bytes, a shorter list first on a tie). The empty
// pre-release (none) orders after every other.
struct Prerelease {
    std::vector<std::string> identifiers;

    [[nodiscard]] bool empty() const { return identifiers.empty(); }
    friend std::strong_ordering operator<=>(const Prerelease& a, const Prerelease& b);
    friend bool operator==(const Prerelease&, const Prerelease&) = default;
};

struct Version {
    std::uint64_t major = 0, minor = 0, patch = 0;
    Prerelease pre;
    std::string build;  // kept, never compared
};

// MAJOR.MINOR.PATCH[-pre-release][+build], nothing around it; the error explains what is wrong
// ("empty string, expected a semver version").
ErrorOr<Version> parse_version(std::string_view text);

enum class VersionOp : std::uint8_t { exact, greater, greater_eq, less, less_eq, tilde, caret, wildcard };

struct Comparator {
    VersionOp op = VersionOp::caret;
    std::uint64_t major = 0;
    std::optional<std::uint64_t> minor, patch;  // left out, or a wildcard
    Prerelease pre;                             // only with all three numbers

    [[nodiscard]] bool matches(const Version& version) const;
};

struct VersionRequirement {
    std::vector<Comparator> comparators;  // empty: "*"

    [[nodiscard]] bool matches(const Version& version) const;
};

ErrorOr<VersionRequirement> parse_version_requirement(std::string_view text);

}  // namespace vantrel::packages
