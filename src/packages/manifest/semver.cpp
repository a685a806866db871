/*
 * Parses versions and version requirements, and decides whether a version satisfies a requirement.
 * The small parsers share a string view passed by reference: each one takes its part off the front
 * and leaves the rest for the next, so their call order is the grammar. parse_version must use up
 * the whole text, while parse_version_requirement reads comparators until no comma follows.
 * Matching then runs the function for each comparator's operator, and a last step decides whether
 * a pre-release may be selected at all.
 */
#include "packages/manifest/semver.h"

#include <algorithm>
#include <charconv>
#include <compare>

#include <fmt/format.h>

#include "base/text/utf8.h"

namespace vantrel::packages {

namespace {

// Chooses the wording of errors; in dotted_identifiers, pre also switches on the leading-zero
// check.
enum class Position : std::uint8_t { major, minor, patch, pre, build };

std::string_view position_name(Position position) {
    switch (position) {
        case Position::major: return "major version number";
        case Position::minor: return "minor version number";
        case Position::patch: return "patch version number";
        case Position::pre: return "pre-release identifier";
        case Position::build: return "build metadata";
    }
    return {};
}

// The character that starts `text`, quoted, for an explanation (a whole UTF-8 sequence).
std::string quoted_first(std::string_view text) {
    // front() needs a non-empty text, which the callers check first. A length of 0 is shown as one
    // byte, and the minimum keeps a sequence cut off at the end within the text.
    const std::size_t length = text::utf8_sequence_length(static_cast<unsigned char>(text.front()));
    return fmt::format("'{}'", text.substr(0, length == 0 ? 1 : std::min(length, text.size())));
}

// For a part that could not begin: "1.a" gives "unexpected character 'a' while parsing minor
// version number".
Error unexpected(std::string_view text, Position position) {
    if (text.empty()) return Error(fmt::format("unexpected end of input while parsing {}", position_name(position)));
    return Error(fmt::format("unexpected character {} while parsing {}", quoted_first(text), position_name(position)));
}

// For a character that follows a finished part: "1a" gives "unexpected character 'a' after major
// version number".
Error unexpected_after(std::string_view text, Position position) {
    if (text.empty()) return Error(fmt::format("unexpected end of input while parsing {}", position_name(position)));
    return Error(fmt::format("unexpected character {} after {}", quoted_first(text), position_name(position)));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// A decimal number without leading zeros; `text` is left after it.
ErrorOr<std::uint64_t> numeric_identifier(std::string_view& text, Position position) {
    std::size_t length = 0;
    while (length < text.size() && is_digit(text[length])) ++length;
    // With at least one digit guaranteed from here on, the only way from_chars can still fail is a
    // value out of range.
    if (length == 0) return std::unexpected(unexpected(text, position));
    // A lone "0" is valid, "01" is not.
    if (length > 1 && text[0] == '0')
        return make_error(fmt::format("invalid leading zero in {}", position_name(position)));
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + length, value);
    // 18446744073709551615 still fits; one more is refused rather than wrapped.
    if (ec != std::errc{}) return make_error(fmt::format("value of {} exceeds u64::MAX", position_name(position)));
    // The text advances only on success, so after an error it still starts at the number.
    text.remove_prefix(length);
    return value;
}

// Dot-separated identifiers of [0-9A-Za-z-]; `text` is left at the first other character.
ErrorOr<std::vector<std::string>> dotted_identifiers(std::string_view& text, Position position) {
    std::vector<std::string> identifiers;
    for (;;) {
        std::size_t length = 0;
        while (length < text.size() && is_identifier_char(text[length])) ++length;
        const std::string_view segment = text.substr(0, length);
        // Catches a marker with nothing after it ("1.0.0-"), doubled dots ("a..b") and a trailing
        // dot ("a.").
        if (segment.empty())
            return make_error(fmt::format("empty identifier segment in {}", position_name(position)));
        const bool numeric = std::ranges::all_of(segment, is_digit);
        // "1.0.0-01" is refused, while "1.0.0+01" and "1.0.0-0a" pass. The ordering of Prerelease
        // relies on this when it compares numbers by their length.
        if (position == Position::pre && numeric && segment.size() > 1 && segment[0] == '0')
            return make_error(fmt::format("invalid leading zero in {}", position_name(position)));
        identifiers.emplace_back(segment);
        text.remove_prefix(length);
        if (!text.starts_with('.')) return identifiers;
        text.remove_prefix(1);
    }
}

// Without a "-" the text stays untouched and the result is empty. After a "-" at least one
// identifier is required, so an empty Prerelease from here means that none was written.
ErrorOr<Prerelease> prerelease(std::string_view& text) {
    if (!text.starts_with('-')) return Prerelease{};
    text.remove_prefix(1);
    return Prerelease{TRY(dotted_identifiers(text, Position::pre))};
}

ErrorOr<std::string> build_metadata(std::string_view& text) {
    if (!text.starts_with('+')) return std::string();
    text.remove_prefix(1);
    const std::string_view start = text;
    // Called to validate and to move the text forward; the list itself is dropped.
    TRY(dotted_identifiers(text, Position::build));
    // The metadata is what was consumed since start: the two lengths differ by exactly that much.
    // The "+" is not included.
    return std::string(start.substr(0, start.size() - text.size()));
}

// The position is that of the number just read, since the error says what the unexpected character
// came after.
ErrorOr<void> dot(std::string_view& text, Position position) {
    if (!text.starts_with('.')) return std::unexpected(unexpected_after(text, position));
    text.remove_prefix(1);
    return {};
}

bool is_wildcard(char c) { return c == '*' || c == 'x' || c == 'X'; }

void skip_spaces(std::string_view& text) {
    while (text.starts_with(' ')) text.remove_prefix(1);
}

VersionOp take_op(std::string_view& text, bool& given) {
    // The first matching mark wins, so ">=" and "<=" must stand before ">" and "<". Otherwise
    // ">=1" would be read as ">" and fail on "=1".
    constexpr std::pair<std::string_view, VersionOp> ops[] = {
        {">=", VersionOp::greater_eq}, {"<=", VersionOp::less_eq}, {"=", VersionOp::exact}, {">", VersionOp::greater},
        {"<", VersionOp::less},        {"~", VersionOp::tilde},    {"^", VersionOp::caret},
    };
    for (const auto& [mark, op] : ops) {
        if (text.starts_with(mark)) {
            text.remove_prefix(mark.size());
            // Separates a written "^" from a missing operator, which both yield caret. The
            // comparator needs the difference when it meets a wildcard.
            given = true;
            return op;
        }
    }
    given = false;
    return VersionOp::caret;
}

// One comparator; `text` is left after it and the spaces that follow.
ErrorOr<Comparator> comparator(std::string_view& text) {
    Comparator out;
    bool op_given = false;
    out.op = take_op(text, op_given);
    skip_spaces(text);
    // The major number is required and cannot be a wildcard here, so ">=*" fails. A lone "*" is
    // handled by parse_version_requirement.
    out.major = TRY(numeric_identifier(text, Position::major));
    bool wildcard = false;
    // Fills minor, then patch, through pointers into the result. The first missing dot ends the
    // loop and leaves the rest unset: "1.2" has no patch.
    for (auto [part, position] : {std::pair{&out.minor, Position::minor}, std::pair{&out.patch, Position::patch}}) {
        if (!text.starts_with('.')) break;
        text.remove_prefix(1);
        if (!text.empty() && is_wildcard(text.front())) {
            text.remove_prefix(1);
            wildcard = true;
            // "1.*" becomes a wildcard comparator, but a written operator is kept: ">=1.*" behaves
            // like ">=1".
            if (!op_given) out.op = VersionOp::wildcard;
            continue;
        }
        // No number may follow a wildcard: "1.*.3" is refused, "1.*.*" is accepted.
        if (wildcard) return make_error("unexpected character after wildcard in version req");
        *part = TRY(numeric_identifier(text, position));
    }
    // In "1.2-beta" the "-beta" is left unread, and the caller reports it as a missing comma.
    if (out.minor && out.patch) {
        out.pre = TRY(prerelease(text));
        // Checked and skipped, but not stored, as build metadata plays no part in matching.
        TRY(build_metadata(text));
    }
    skip_spaces(text);
    return out;
}

// A number left out matches any value: "=1.2" admits 1.2.0 and 1.2.9. The pre-release must be
// equal too, so 1.2.0-beta fails.
bool matches_exact(const Comparator& c, const Version& v) {
    if (v.major != c.major) return false;
    if (c.minor && v.minor != *c.minor) return false;
    if (c.patch && v.patch != *c.patch) return false;
    return v.pre == c.pre;
}

// The first differing number decides. If the comparator runs out of numbers before a difference,
// the version is inside the named range, not above it: ">1.2" refuses 1.2.9 and admits 1.3.0.
bool matches_greater(const Comparator& c, const Version& v) {
    if (v.major != c.major) return v.major > c.major;
    if (!c.minor) return false;
    if (v.minor != *c.minor) return v.minor > *c.minor;
    if (!c.patch) return false;
    if (v.patch != *c.patch) return v.patch > *c.patch;
    return v.pre > c.pre;
}

// Mirrors matches_greater: "<1.2" admits 1.1.9 and refuses 1.2.0. "<1.2.0" holds here for
// 1.2.0-beta, but VersionRequirement::matches still turns that version down.
bool matches_less(const Comparator& c, const Version& v) {
    if (v.major != c.major) return v.major < c.major;
    if (!c.minor) return false;
    if (v.minor != *c.minor) return v.minor < *c.minor;
    if (!c.patch) return false;
    if (v.patch != *c.patch) return v.patch < *c.patch;
    return v.pre < c.pre;
}

// Only the last number given, if it is the patch, may grow: "~1.2.3" admits 1.2.9 but not 1.3.0,
// and "~1" admits any 1.x release.
bool matches_tilde(const Comparator& c, const Version& v) {
    if (v.major != c.major) return false;
    if (c.minor && v.minor != *c.minor) return false;
    if (c.patch && v.patch != *c.patch) return v.patch > *c.patch;
    return v.pre >= c.pre;
}

// Changes that keep the left-most non-zero number.
bool matches_caret(const Comparator& c, const Version& v) {
    if (v.major != c.major) return false;
    if (!c.minor) return true;
    const std::uint64_t minor = *c.minor;
    // "^1.2" admits 1.2.0 and 1.9.0, while "^0.2" admits only 0.2.x.
    if (!c.patch) return c.major > 0 ? v.minor >= minor : v.minor == minor;
    const std::uint64_t patch = *c.patch;
    // "^1.2.3" admits 1.3.0 but not 1.2.2; "^0.2.3" admits 0.2.9 but not 0.3.0; "^0.0.3" stays on
    // 0.0.3.
    if (c.major > 0) {
        if (v.minor != minor) return v.minor > minor;
        if (v.patch != patch) return v.patch > patch;
    } else if (minor > 0) {
        if (v.minor != minor) return false;
        if (v.patch != patch) return v.patch > patch;
    } else if (v.minor != minor || v.patch != patch) {
        return false;
    }
    // Reached only with all three numbers equal, so the pre-release alone decides.
    return v.pre >= c.pre;
}

}  // namespace

std::strong_ordering operator<=>(const Prerelease& a, const Prerelease& b) {
    // false orders before true, so the side that has a pre-release is the lesser: 1.0.0-beta comes
    // before 1.0.0.
    if (a.empty() || b.empty()) return a.empty() <=> b.empty();  // none orders last
    const std::size_t common = std::min(a.identifiers.size(), b.identifiers.size());
    for (std::size_t i = 0; i < common; ++i) {
        const std::string& x = a.identifiers[i];
        const std::string& y = b.identifiers[i];
        const bool x_numeric = std::ranges::all_of(x, is_digit);
        const bool y_numeric = std::ranges::all_of(y, is_digit);
        if (x_numeric != y_numeric) return x_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
        // The longer number is the larger: "9" comes before "10". Nothing is converted, so
        // identifiers too long for 64 bits compare correctly too.
        if (x_numeric && x.size() != y.size()) return x.size() <=> y.size();  // no leading zeros
        if (const auto order = x.compare(y) <=> 0; order != 0) return order;
    }
    return a.identifiers.size() <=> b.identifiers.size();
}

ErrorOr<Version> parse_version(std::string_view text) {
    if (text.empty()) return make_error("empty string, expected a semver version");
    Version version;
    version.major = TRY(numeric_identifier(text, Position::major));
    TRY(dot(text, Position::major));
    version.minor = TRY(numeric_identifier(text, Position::minor));
    TRY(dot(text, Position::minor));
    version.patch = TRY(numeric_identifier(text, Position::patch));
    // Tracks the last part present, so that leftover text is reported after the right one:
    // "1.0.0-a_b" fails on '_' after the pre-release identifier. Each marker must be looked at
    // before its parser consumes it.
    Position last = Position::patch;
    if (text.starts_with('-')) last = Position::pre;
    version.pre = TRY(prerelease(text));
    if (text.starts_with('+')) last = Position::build;
    version.build = TRY(build_metadata(text));
    if (!text.empty()) return std::unexpected(unexpected_after(text, last));
    return version;
}

ErrorOr<VersionRequirement> parse_version_requirement(std::string_view text) {
    skip_spaces(text);
    if (!text.empty() && is_wildcard(text.front())) {
        std::string_view rest = text.substr(1);
        skip_spaces(rest);
        // No comparators means that every release is admitted; a pre-release still fails in
        // VersionRequirement::matches.
        if (rest.empty()) return VersionRequirement{};
        if (rest.starts_with(','))
            return make_error(fmt::format("wildcard req ({}) must be the only comparator in the version req",
                                          text.front()));
        return make_error("unexpected character after wildcard in version req");
    }
    VersionRequirement requirement;
    for (;;) {
        // Runs before the check for the end of the text, so an empty requirement and a trailing
        // comma (">=1,") both fail for want of a major number.
        requirement.comparators.push_back(TRY(comparator(text)));
        if (text.empty()) return requirement;
        if (!text.starts_with(','))
            return make_error(fmt::format("expected comma between comparators, found {}", quoted_first(text)));
        text.remove_prefix(1);
        skip_spaces(text);
    }
}

bool Comparator::matches(const Version& version) const {
    switch (op) {
        case VersionOp::exact:
        case VersionOp::wildcard: return matches_exact(*this, version);
        case VersionOp::greater: return matches_greater(*this, version);
        // matches_exact covers the whole named range and matches_greater what lies above it:
        // ">=1.2" admits 1.2.0 through the first and 1.3.0 through the second.
        case VersionOp::greater_eq: return matches_exact(*this, version) || matches_greater(*this, version);
        case VersionOp::less: return matches_less(*this, version);
        case VersionOp::less_eq: return matches_exact(*this, version) || matches_less(*this, version);
        case VersionOp::tilde: return matches_tilde(*this, version);
        case VersionOp::caret: return matches_caret(*this, version);
    }
    return false;
}

// With ">=1.0.0-alpha, <2", 1.0.0-beta passes both loops. 1.1.0-beta passes the first but is
// refused, as no comparator names 1.1.0 with a pre-release.
bool VersionRequirement::matches(const Version& version) const {
    for (const Comparator& comparator : comparators)
        if (!comparator.matches(version)) return false;
    if (version.pre.empty()) return true;
    // A pre-release is selected only by a comparator that names its own major.minor.patch
    // with a pre-release.
    for (const Comparator& c : comparators)
        if (c.major == version.major && c.minor == version.minor && c.patch == version.patch && !c.pre.empty())
            return true;
    return false;
}

}  // namespace vantrel::packages
