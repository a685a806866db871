// The native commands of one program: the rows that its areas register, found by exact name
// without allocating.
//
//   auto table = TRY(CommandTable::create({boot::commands(), sdk::fs::commands()},
//                                         {{"application_", sdk::callers}, {"", sdk::own_pages}}));
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "shell/dispatch/command_row.h"

namespace vantrel::dispatch {

// The names under a prefix that one part of the program answers, those it has no row for yet
// included: such a name is refused to the pages that part does not serve, as its rows are.
struct CommandNamespace {
    std::string_view prefix;  // "" holds every name
    CallerRule callers;
};

class CommandTable {
public:
    // Fails when two rows share a name. A name belongs to the first namespace whose prefix it
    // starts with.
    static ErrorOr<CommandTable> create(std::initializer_list<std::span<const CommandRow>> areas,
                                        std::vector<CommandNamespace> namespaces);

    // Adds an area's rows; fails when one shares a name with a row already there.
    ErrorOr<void> add(std::span<const CommandRow> area);

    // The row of exactly that name (case-sensitive), or null.
    [[nodiscard]] const CommandRow* find(std::string_view name) const;
    // Who may call a name that has no row: its namespace's callers; null when no namespace
    // holds the name.
    [[nodiscard]] const CallerRule* namespace_callers(std::string_view name) const;
    [[nodiscard]] std::span<const CommandRow> rows() const { return rows_; }

private:
    CommandTable() = default;

    std::vector<CommandRow> rows_;  // by length, then by text
    std::vector<CommandNamespace> namespaces_;
};

}  // namespace vantrel::dispatch
