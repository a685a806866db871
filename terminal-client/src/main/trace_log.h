// The program's own trace events. Nothing is written unless the debug log is installed and the
// session runs in debug mode; callers test `debug` first, through TUIOSTREL_TRACE:
//
//   TUIOSTREL_TRACE(app.debug, Level::debug, "Fetch data request",
//                   {{"url", masked_url}, {"form", render_form(masked)}});
#pragma once

#include <initializer_list>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#include "base/log/log.h"

namespace spdlog {
class logger;
}

namespace tuiostrel::trace {

using Level = vantrel::log::Level;

// Every event of the program has this target; filter directives name it.
inline constexpr std::string_view kTarget = "tuiostrel::api";

// One named field; the value is written as it is (render it first: see debug_rendering.h).
struct Field {
    std::string_view name;
    std::string value;
};

// Filter directives from the logging environment variable's text: comma-separated, each a level
// name or a target with a level. Invalid directives are skipped, each with a warning line added
// to `warnings`; without any valid directive, only ERROR is let through.
vantrel::log::Filter filter_from_text(std::string_view text, std::string& warnings);

// Installs the logger (its sinks write the lines) and the filter, once per process: false when
// a trace log is installed already.
bool install(std::shared_ptr<spdlog::logger> logger, vantrel::log::Filter filter);

// Whether an event of this level would be written now.
[[nodiscard]] bool enabled(Level level);

// Writes one event: the message (may be empty) and the fields after it, at `where`.
void write(Level level, std::source_location where, std::string_view message, std::initializer_list<Field> fields = {});

// Tests only: forget the installed log so that the next install succeeds.
void uninstall_for_tests();

}  // namespace tuiostrel::trace

#define TUIOSTREL_TRACE(debug, level, ...)                                                        \
    do {                                                                                          \
        if ((debug) && ::tuiostrel::trace::enabled(level))                                        \
            ::tuiostrel::trace::write((level), std::source_location::current(), __VA_ARGS__);     \
    } while (0)
