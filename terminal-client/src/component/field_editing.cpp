/*
 * Edits a decoded copy of the text of the field under the cursor and encodes it back when the
 * returned Edit says it changed. The Edit's step gives the new character position, which the
 * field's segments turn into a cursor cell. Inserting gives up a trailing space and deleting adds
 * one, so the text keeps its number of characters. When the new position equals the field's
 * length, the cursor is left alone and a Tab or Enter event is sent instead.
 */
#include "component/field_editing.h"

#include "api/screen/wrap_field.h"
#include "base/text/utf8.h"
#include "component/field_geometry.h"
#include "component/field_text.h"

namespace tuiostrel {

namespace {

// What a key did: how many characters the cursor moves (negative is left), and whether the text
// must be written back.
struct Edit {
    long step = 0;
    bool changed = false;
};

// Insert mode: the characters from p on move one place right, giving up the field's last space.
Edit insert_char(InputField& field, std::u32string& text, std::uint16_t p, char32_t ch) {
    if (field.flags.contains(PROTECTED) || std::uint32_t{field.x} + p > 0xFFFF) return {};
    // Without a trailing space the insert would push a real character out of the field, so it is
    // refused.
    if (p >= text.size() || text.back() != U' ') return {};
    text.pop_back();
    text.insert(text.begin() + p, ch);
    if (field.flags.contains(UPPER_CASE)) field_text::make_upper(text);
    return {1, true};
}

// Handles typed characters outside insert mode, and the editing keys in both modes.
Edit overwrite_or_edit(const InputField& field, std::u32string& text, std::uint16_t p, const AppKeyEvent& key) {
    // This comes before the switch, so Home and End give no step in a protected field either.
    if (field.flags.contains(PROTECTED)) return {};
    const std::size_t n = text.size();
    switch (key.code.kind) {
        case AppKeyCodeKind::Char:
            if (p < n) text[p] = key.code.ch;
            if (field.flags.contains(UPPER_CASE)) field_text::make_upper(text);
            return {1, true};
        case AppKeyCodeKind::Home:
            return {-static_cast<long>(p), false};
        case AppKeyCodeKind::End:
            if (key.modifiers.contains(SHIFT)) {
                for (std::size_t i = p; i < n; ++i) text[i] = U' ';
                return {0, true};
            } else {
                // To the end of the text without its blanks at both ends, so leading blanks
                // shorten the way.
                const std::string utf8 = field_text::encode(text);
                // With " abc  " and p = 1 the trimmed text has 3 characters, so the step is 2 and
                // the cursor lands on position 3.
                const auto c = static_cast<long>(field_text::count(vantrel::text::trim(utf8)));
                return {c - static_cast<long>(p), false};
            }
        case AppKeyCodeKind::Delete:
            if (p < n) {
                // The space added at the end makes up for the erased character: "abcd" with p = 1
                // becomes "acd ".
                text.erase(text.begin() + p);
                text.push_back(U' ');
                return {0, true};
            }
            return {};
        case AppKeyCodeKind::Backspace:
            if (p > 0 && p <= n) {
                text.erase(text.begin() + (p - 1));
                text.push_back(U' ');
                return {-1, true};
            }
            return {};
        default:
            return {};
    }
}

void post_advance(App& app, const InputField& field) {
    AppKeyEvent key;
    key.code.kind = field.flags.contains(AUTO_ENTER) ? AppKeyCodeKind::Enter : AppKeyCodeKind::Tab;
    app.sender.send(message::Input{key});
}

}  // namespace

void edit_field(App& app, const AppKeyEvent& key) {
    const auto index = field_at(app.fields, app.cursor);
    if (!index) return;
    InputField& field = app.fields[*index];
    const std::vector<FieldSegment> segments = wrap_field(field);
    const std::uint16_t p = position_in_field(segments, app.cursor).value_or(0);
    std::u32string text = field_text::decode(field.text);

    const bool typed = key.code.kind == AppKeyCodeKind::Char;
    Edit edit;
    if (typed && app.insert_mode) {
        edit = insert_char(field, text, p, key.code.ch);
        if (!edit.changed) return;  // no trailing space to give up: nothing at all happens
    } else {
        edit = overwrite_or_edit(field, text, p, key);
    }
    if (edit.changed) field.text = field_text::encode(text);

    const long q = static_cast<long>(p) + edit.step;
    // In a field of length 10, typing at position 9 gives q = 10, which has no cell in the field.
    const bool at_end = q == static_cast<long>(field.length);
    if (!at_end && edit.step != 0 && !segments.empty()) {
        if (const auto cell = cell_of_position(segments, q)) app.cursor = *cell;
    }
    // Shift+End has a step of 0, so the position alone would not show that the field is finished.
    const bool shift_end = key.code.kind == AppKeyCodeKind::End && key.modifiers.contains(SHIFT);
    if (at_end || shift_end) post_advance(app, field);
}

}  // namespace tuiostrel
