// Logging: one line per event on standard error, "<UTC time> <LEVEL> <category>: <message> name=value ...".
// The filter comes from an environment variable in the familiar "level,category=level" form; events
// below a program's built-in maximum level are compiled out (see VANTREL_LOG_STATIC_MAX).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/error.h"

// The most verbose level a translation unit keeps: 0 trace, 1 debug, 2 info.
#ifndef VANTREL_LOG_STATIC_MAX
#define VANTREL_LOG_STATIC_MAX 0
#endif

namespace vantrel::log {

enum class Level { trace = 0, debug = 1, info = 2, warn = 3, error = 4, off = 5 };

struct Field {
    std::string_view name;
    std::string value;
    template <class V>
    Field(std::string_view n, const V& v) : name(n), value(fmt::format("{}", v)) {}
};

struct Directive {
    std::string target;  // empty: every category
    Level level;
};

struct Filter {
    std::vector<Directive> directives;
    // The level of the most specific directive whose target is the category or one of its
    // "::"-separated ancestors; `off` when none matches.
    [[nodiscard]] Level level_for(std::string_view category) const;
    [[nodiscard]] Level most_verbose() const;
};

// "info", "debug,tov=trace", "tov_subsystem=info,http=warn"; an empty text is a valid filter that
// lets nothing through. Any unparsable directive rejects the whole text.
ErrorOr<Filter> parse_filter(std::string_view text);

struct SetupOptions {
    std::string env_var = "SPDLOG_LEVEL";
    std::string default_filter;
    Level static_max = Level::trace;  // the program's built-in maximum level
    // Lines go to standard error from per-thread buffers, written by a thread of their own
    // (line_writer.h), so that logging threads share no lock. A line then reaches standard error
    // within a few milliseconds, and always by flush() or the program's exit.
    bool threaded_output = false;
};

// Installs the filter process-wide. When the filter asks for levels above the built-in maximum,
// a warning about those directives goes to standard error.
void setup(const SetupOptions& options);

// Writes out every line logged so far; returns once they are written. Output that must follow
// those lines (an announcement on another stream that a reader takes as "the lines before this
// are in") comes after a flush.
void flush();

class Category {
public:
    explicit constexpr Category(std::string_view name) : name_(name) {}
    [[nodiscard]] std::string_view name() const { return name_; }
    [[nodiscard]] bool enabled(Level level) const;
    void write(Level level, std::string_view message, std::initializer_list<Field> fields = {}) const;

private:
    std::string_view name_;
};

// Formats one line (without the line feed); exposed for tests.
std::string format_line(Level level, std::string_view category, std::string_view message,
                        std::initializer_list<Field> fields);
// Appends the line of format_line to `out`.
void append_line(std::string& out, Level level, std::string_view category, std::string_view message,
                 std::initializer_list<Field> fields);

inline void error(const Category& c, std::string_view m, std::initializer_list<Field> f = {}) {
    if (c.enabled(Level::error)) c.write(Level::error, m, f);
}
inline void warn(const Category& c, std::string_view m, std::initializer_list<Field> f = {}) {
    if (c.enabled(Level::warn)) c.write(Level::warn, m, f);
}
inline void info(const Category& c, std::string_view m, std::initializer_list<Field> f = {}) {
    if (c.enabled(Level::info)) c.write(Level::info, m, f);
}
inline void debug([[maybe_unused]] const Category& c, [[maybe_unused]] std::string_view m,
                  [[maybe_unused]] std::initializer_list<Field> f = {}) {
#if VANTREL_LOG_STATIC_MAX <= 1
    if (c.enabled(Level::debug)) c.write(Level::debug, m, f);
#endif
}
inline void trace([[maybe_unused]] const Category& c, [[maybe_unused]] std::string_view m,
                  [[maybe_unused]] std::initializer_list<Field> f = {}) {
#if VANTREL_LOG_STATIC_MAX <= 0
    if (c.enabled(Level::trace)) c.write(Level::trace, m, f);
#endif
}

}  // namespace vantrel::log
