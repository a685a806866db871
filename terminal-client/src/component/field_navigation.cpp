/*
 * Moves the cursor to the first cell of another unprotected field, found by comparing the fields'
 * index values with that of the field under the cursor. Both directions search twice: beyond the
 * current field, then over the whole list to wrap round.
 */
#include "component/field_navigation.h"

#include <algorithm>
#include <ranges>

#include "component/field_geometry.h"

namespace tuiostrel {

namespace {

bool enterable(const InputField& field) { return !field.flags.contains(PROTECTED); }

void go_to(App& app, const InputField& field) { app.cursor = {field.x, field.y}; }

}  // namespace

void next_field(App& app) {
    const auto& fields = app.fields;
    if (const auto here = field_at(fields, app.cursor)) {
        const std::uint16_t from = fields[*here].index;
        // This takes the first match in list order, which is the nearest field as long as the list
        // is sorted by index.
        const auto it = std::ranges::find_if(
            fields, [&](const InputField& f) { return f.index > from && enterable(f); });
        if (it != fields.end()) return go_to(app, *it);
    }
    const auto first = std::ranges::find_if(fields, enterable);
    if (first != fields.end()) go_to(app, *first);
}

void previous_field(App& app) {
    // Walking the list from its end makes the first match the last field before the current one.
    const auto backwards = app.fields | std::views::reverse;
    if (const auto here = field_at(app.fields, app.cursor)) {
        const std::uint16_t from = app.fields[*here].index;
        const auto it = std::ranges::find_if(
            backwards, [&](const InputField& f) { return f.index < from && enterable(f); });
        if (it != backwards.end()) return go_to(app, *it);
    }
    const auto last = std::ranges::find_if(backwards, enterable);
    if (last != backwards.end()) go_to(app, *last);
}

}  // namespace tuiostrel
