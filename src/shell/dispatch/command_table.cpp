/*
 * Gathers the rows of several areas into one sorted vector, so that a name is found by binary
 * search without allocating. Each addition sorts again, which the lookup relies on. Names without
 * a row fall back to an ordered list of prefixes that tells who may call them.
 */
#include "shell/dispatch/command_table.h"

#include <algorithm>

#include <fmt/format.h>

namespace vantrel::dispatch {

namespace {

// By length first: a lookup narrows to the names of its length and compares only those.
bool before(std::string_view a, std::string_view b) { return a.size() != b.size() ? a.size() < b.size() : a < b; }

}  // namespace

ErrorOr<CommandTable> CommandTable::create(std::initializer_list<std::span<const CommandRow>> areas,
                                           std::vector<CommandNamespace> namespaces) {
    CommandTable table;
    for (const auto& area : areas) TRY(table.add(area));
    table.namespaces_ = std::move(namespaces);
    return table;
}

ErrorOr<void> CommandTable::add(std::span<const CommandRow> area) {
    rows_.insert(rows_.end(), area.begin(), area.end());
    // Shorter names sort first, so "zz" comes before "abc". Equal names end up side by side, which
    // lets one pass over neighbours find duplicates.
    std::sort(rows_.begin(), rows_.end(), [](const CommandRow& a, const CommandRow& b) { return before(a.name, b.name); });
    const auto twice = std::adjacent_find(rows_.begin(), rows_.end(),
                                          [](const CommandRow& a, const CommandRow& b) { return a.name == b.name; });
    if (twice != rows_.end()) return make_error(fmt::format("the command {} is registered twice", twice->name));
    return {};
}

const CommandRow* CommandTable::find(std::string_view name) const {
    const auto found = std::lower_bound(rows_.begin(), rows_.end(), name,
                                        [](const CommandRow& row, std::string_view key) { return before(row.name, key); });
    // The search gives the first row not before the name, which may be a different one.
    if (found == rows_.end() || found->name != name) return nullptr;
    return &*found;
}

// The first matching prefix wins, so "" must come last or it hides those after it.
const CallerRule* CommandTable::namespace_callers(std::string_view name) const {
    for (const auto& space : namespaces_)
        if (name.starts_with(space.prefix)) return &space.callers;
    return nullptr;
}

}  // namespace vantrel::dispatch
