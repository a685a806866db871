/*
 * Answers character questions by binary search in sorted tables and lower-cases text with them.
 * to_lower turns the whole text into code points first, because the form of a capital sigma
 * depends on characters before and after it, and then writes each result back as UTF-8. Invalid
 * input is replaced during that first step, so the later steps see only valid code points.
 */
#include "base/text/unicode.h"

#include <algorithm>
#include <vector>

#include "base/text/unicode_tables.h"
#include "base/text/utf8.h"

namespace vantrel::text {

namespace {

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kSmallSigma = 0x03C3;
constexpr char32_t kFinalSigma = 0x03C2;
constexpr char32_t kCapitalIWithDot = 0x0130;
constexpr char32_t kCombiningDotAbove = 0x0307;

// The last entry whose first code point is at most `cp`, or nullptr.
template <class Entry>
const Entry* entry_at_or_before(std::span<const Entry> table, char32_t cp) {
    // Finds the first entry that starts after `cp`; the one before it is the only candidate,
    // provided the table is sorted by `first` and its entries do not overlap.
    const auto after = std::upper_bound(table.begin(), table.end(), cp,
                                        [](char32_t value, const Entry& entry) { return value < entry.first; });
    return after == table.begin() ? nullptr : &*(after - 1);
}

bool in_ranges(std::span<const tables::CodePointRange> ranges, char32_t cp) {
    const auto* range = entry_at_or_before(ranges, cp);
    // The entry found may end before `cp`, which then lies in a gap between ranges.
    return range != nullptr && cp <= range->last;
}

char32_t lower_one(char32_t cp) {
    const auto* run = entry_at_or_before(tables::lower_case(), cp);
    // A run may cover only every stride-th code point: with first 0x100, stride 2 and delta 1,
    // 0x102 maps to 0x103 while 0x103 stays as it is.
    if (run == nullptr || cp > run->last || (cp - run->first) % run->stride != 0) return cp;
    return static_cast<char32_t>(static_cast<std::int64_t>(cp) + run->delta);
}

// The code points of the text, an invalid sequence read as U+FFFD as the lossy decoding reads it.
std::vector<char32_t> code_points(std::string_view utf8) {
    // Repairing the text first matters for the loop: decode_utf8 returns 0 on an invalid sequence,
    // and `at` would then stand still.
    const std::string valid = from_utf8_lossy(utf8);
    std::vector<char32_t> out;
    out.reserve(valid.size());
    for (std::size_t at = 0; at < valid.size();) {
        char32_t cp = 0;
        at += decode_utf8(valid, at, cp);
        out.push_back(cp);
    }
    return out;
}

// Whether, skipping case-ignorable characters from `from` in the direction `step`, the next
// character is cased.
bool cased_beyond(const std::vector<char32_t>& text, std::ptrdiff_t from, std::ptrdiff_t step) {
    // The index is signed so that a backward walk can reach -1 and stop; a start just outside the
    // text gives false.
    for (std::ptrdiff_t i = from; i >= 0 && i < static_cast<std::ptrdiff_t>(text.size()); i += step) {
        const char32_t cp = text[static_cast<std::size_t>(i)];
        if (!in_ranges(tables::case_ignorable(), cp)) return in_ranges(tables::cased(), cp);
    }
    return false;
}

}  // namespace

bool is_alphanumeric(char32_t cp) { return in_ranges(tables::alphanumeric(), cp); }

std::string to_lower(std::string_view utf8) {
    const std::vector<char32_t> text = code_points(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t cp = text[i];
        // This character becomes two code points, which lower_one cannot return.
        if (cp == kCapitalIWithDot) {
            append_utf8(out, U'i');
            append_utf8(out, kCombiningDotAbove);
        } else if (cp == kCapitalSigma) {
            const auto at = static_cast<std::ptrdiff_t>(i);
            // The final form needs a cased character before and none after: the sigma ending
            // "ΟΔΟΣ" gets it, a sigma standing alone does not.
            const bool ends_word = cased_beyond(text, at - 1, -1) && !cased_beyond(text, at + 1, 1);
            append_utf8(out, ends_word ? kFinalSigma : kSmallSigma);
        } else {
            append_utf8(out, lower_one(cp));
        }
    }
    return out;
}

}  // namespace vantrel::text
