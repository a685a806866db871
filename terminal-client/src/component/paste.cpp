/*
 * Splits the text at line feeds and gives each line to the fields on one row, starting at the
 * cursor's row and going down. On a row, the fields are tried in list order: each takes a chunk as
 * long as its room, and the remainder goes to the next one. What is left after the last field is
 * queued again and continues on the row below, ahead of the next line. The cursor's column applies
 * on each row.
 */
#include "component/paste.h"

#include <algorithm>
#include <deque>
#include <string>

#include "api/screen/wrap_field.h"
#include "base/text/utf8.h"
#include "component/field_text.h"
#include "ffw/attribute_styles.h"

namespace tuiostrel {

namespace {

// Gives at least one line, even for empty text, and a last empty one after a final line feed. Each
// line uses up a row when pasted, so empty lines leave a row untouched.
std::deque<std::u32string> split_lines(std::string_view text) {
    std::deque<std::u32string> lines;
    for (;;) {
        const auto lf = text.find('\n');
        lines.push_back(field_text::decode(text.substr(0, lf)));
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return lines;
}

// A field that may take text on `row`: not hidden, with a segment there that holds the column or
// starts right of it. Gives that segment's index.
std::optional<std::size_t> target_segment(const InputField& field, const std::vector<FieldSegment>& segments,
                                          std::uint16_t row, std::uint16_t column) {
    if (is_hidden_attribute(field.attribute)) return std::nullopt;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const FieldSegment& s = segments[k];
        if (s.y == row && (segment_contains(s, column, row) || s.x >= column)) return k;
    }
    return std::nullopt;
}

// The field's first character position for text pasted at `column`: the segments before this row,
// plus the distance into the row's segment, kept within that segment.
long start_position(const std::vector<FieldSegment>& segments, std::size_t row_segment, std::uint16_t column) {
    long start = 0;
    for (std::size_t k = 0; k < row_segment; ++k) start += segments[k].length;
    const FieldSegment& s = segments[row_segment];
    // A column left of the segment counts as its first cell. With 5 cells in earlier segments and
    // column 3 in a segment from column 1, the result is 5 + 2 = 7.
    const long into = std::clamp(static_cast<long>(column) - static_cast<long>(s.x), 0L, static_cast<long>(s.length));
    return start + into;
}

// A chunk that ends in a space loses just its trailing blanks and keeps its indentation; any other
// is trimmed at both ends. So " ab " becomes " ab", but " ab" becomes "ab".
std::u32string without_surrounding_blanks(const std::u32string& chunk) {
    const std::string utf8 = field_text::encode(chunk);
    const std::string_view kept = !chunk.empty() && chunk.back() == U' ' ? field_text::trim_end(utf8)
                                                                         : vantrel::text::trim(utf8);
    return field_text::decode(kept);
}

}  // namespace

void paste_text(App& app, std::string_view text) {
    std::deque<std::u32string> queue = split_lines(text);
    const Position cursor = app.cursor;
    for (std::uint16_t i = 0; !queue.empty(); ++i) {
        std::u32string line = std::move(queue.front());
        queue.pop_front();
        const auto row = static_cast<std::uint16_t>(cursor.y + i);
        bool consumed = false;
        for (InputField& field : app.fields) {
            if (line.empty()) break;
            const std::vector<FieldSegment> segments = wrap_field(field);
            const auto k = target_segment(field, segments, row, cursor.x);
            if (!k) continue;
            const long start = start_position(segments, *k, cursor.x);
            long room = static_cast<long>(field.length) - start;
            if (room <= 0) room = field.length;
            const std::size_t taken = std::min(static_cast<std::size_t>(room), line.size());
            const std::u32string cleaned = without_surrounding_blanks(line.substr(0, taken));
            // A blank chunk does not overwrite the field; the same text is offered to the next
            // one.
            if (cleaned.empty()) {
                consumed = false;
                continue;
            }
            std::u32string chars = field_text::decode(field.text);
            // Characters are replaced in place, so old text beyond the pasted part remains.
            for (std::size_t j = 0; j < cleaned.size() && start + j < chars.size(); ++j) chars[start + j] = cleaned[j];
            field.text = field_text::encode(chars);
            // Removes the chunk as it was before trimming, so that blanks cut from it do not turn
            // up in the next field.
            line.erase(0, taken);
            // Lets the next field start with text: "ab  cd" cut after 3 characters writes "ab" and
            // carries on with "cd".
            if (!line.empty() && line.front() == U' ')
                line = field_text::decode(field_text::trim_start(field_text::encode(line)));
            consumed = true;
        }
        // consumed means that the line got shorter, so a line is queued again a limited number of
        // times and the loop ends.
        if (!line.empty() && consumed) queue.push_front(std::move(line));
    }
}

}  // namespace tuiostrel
