/*
 * Decides which log lines are wanted and sends them to standard error. setup reads a filter from
 * the environment or the defaults and publishes it through an atomic pointer, which
 * Category::enabled consults on each call. Category::write formats a line and passes it to the
 * threaded writer if one is installed, or else writes it under a mutex before returning. It
 * doesn't look at the filter itself, so callers ask enabled first.
 */
#include "base/log/log.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>

#include "base/log/line_writer.h"
#include "base/text/utf8.h"

namespace vantrel::log {

namespace {

// The filter in force. Filters are installed rarely (at start-up) and read on every log call,
// so a reader only loads a pointer; installed filters are kept for the life of the process.
std::atomic<const Filter*>& installed_filter() {
    // The first filter stays reachable from here after another one is installed.
    static const Filter* const initial = new Filter();
    static std::atomic<const Filter*> filter{initial};
    return filter;
}

void install_filter(Filter filter) {
    static std::mutex mutex;
    static std::vector<std::unique_ptr<const Filter>> kept;
    std::lock_guard lock(mutex);
    kept.push_back(std::make_unique<const Filter>(std::move(filter)));
    // The release store pairs with the acquire load in Category::enabled, so a reader that sees
    // the pointer also sees the finished directives. Older filters stay in `kept` because another
    // thread may still be reading one.
    installed_filter().store(kept.back().get(), std::memory_order_release);
}

// Where lines go once setup asked for threaded output; until then each line is written at once.
std::atomic<LineWriter*> threaded_writer{nullptr};

void install_threaded_writer() {
    // A repeated setup keeps the writer that is already running.
    if (threaded_writer.load() != nullptr) return;
    // Never destroyed: threads may log until the process ends. The exit writes out what is left.
    threaded_writer.store(new LineWriter(STDERR_FILENO));
    // stop writes what the buffers hold and joins the thread; lines logged later during exit are
    // written by the thread that logs them.
    std::atexit([] { threaded_writer.load()->stop(); });
}

// write_whole may need several writes for one line, and the mutex keeps lines from different
// threads from mixing.
void write_at_once(std::string_view line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    write_whole(STDERR_FILENO, line);
}

std::string_view level_name(Level level) {
    switch (level) {
        case Level::trace: return "TRACE";
        case Level::debug: return "DEBUG";
        case Level::info: return "INFO";
        case Level::warn: return "WARN";
        case Level::error: return "ERROR";
        case Level::off: break;
    }
    return "OFF";
}

// Ignores ASCII case and leaves `out` untouched when the name is unknown.
bool parse_level(std::string_view text, Level& out) {
    std::string lower;
    for (char c : text) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
    static constexpr std::pair<std::string_view, Level> kLevels[] = {
        {"trace", Level::trace}, {"debug", Level::debug}, {"info", Level::info}, {"warn", Level::warn},
        {"warning", Level::warn}, {"error", Level::error}, {"off", Level::off}};
    for (auto [name, level] : kLevels)
        if (lower == name) {
            out = level;
            return true;
        }
    return false;
}

bool valid_target(std::string_view t) {
    if (t.empty()) return false;
    for (char c : t)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-' || c == '.'))
            return false;
    return true;
}

}  // namespace

// The longest matching target wins, and of equal ones the later. With
// `info,app=debug,app::db=trace`, category `app::db` gets trace, `app::net` gets debug, and
// `apple` gets info, since a prefix counts only when it ends at `::` or at the end of the name. If
// nothing matches, the category is off.
Level Filter::level_for(std::string_view category) const {
    const Directive* best = nullptr;
    for (const auto& d : directives) {
        bool matches = d.target.empty() ||
                       (category.starts_with(d.target) &&
                        (category.size() == d.target.size() || category.substr(d.target.size()).starts_with("::")));
        if (matches && (best == nullptr || d.target.size() >= best->target.size())) best = &d;
    }
    return best ? best->level : Level::off;
}

Level Filter::most_verbose() const {
    Level v = Level::off;
    // Levels are compared by their order in the enum, where a smaller one is more verbose.
    for (const auto& d : directives)
        if (d.level < v) v = d.level;
    return v;
}

// One bad directive fails the whole text; empty pieces are skipped, so empty text gives a filter
// with no directives, which leaves everything off.
ErrorOr<Filter> parse_filter(std::string_view text) {
    Filter filter;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto comma = text.find(',', start);
        auto piece = text::trim_ascii(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        // Going one past the size ends the loop. After a trailing comma, start equals the size
        // instead, and one more turn finds an empty piece.
        start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        if (piece.empty()) continue;
        Directive d;
        auto eq = piece.find('=');
        if (eq == std::string_view::npos) {
            // Level names are tried before targets, so a bare `debug` sets the level for all
            // categories, through the empty target, and never names a target.
            if (parse_level(piece, d.level)) {
                filter.directives.push_back(d);
                continue;
            }
            // A bare target enables everything for it.
            if (!valid_target(piece)) return make_error(fmt::format("invalid filter directive `{}`", piece));
            d.target = std::string(piece);
            d.level = Level::trace;
            filter.directives.push_back(std::move(d));
            continue;
        }
        auto target = piece.substr(0, eq);
        auto level = piece.substr(eq + 1);
        // Only the whole piece was trimmed, so `app = debug` is refused for the space in its
        // target, and `=debug` for having none.
        if (!valid_target(target) || !parse_level(level, d.level))
            return make_error(fmt::format("invalid filter directive `{}`", piece));
        d.target = std::string(target);
        filter.directives.push_back(std::move(d));
    }
    return filter;
}

void setup(const SetupOptions& options) {
    Filter filter;
    const char* value = std::getenv(options.env_var.c_str());
    bool taken = false;
    if (value != nullptr && text::is_valid_utf8(value)) {
        if (auto parsed = parse_filter(value)) {
            filter = std::move(*parsed);
            taken = true;
        }
    }
    // An unset, non-UTF-8 or unparsable variable falls back to the default without a message. A
    // variable that parses to no directives counts as taken and does not.
    if (!taken) {
        auto parsed = parse_filter(options.default_filter);
        if (parsed) filter = std::move(*parsed);
    }
    // This only warns: the filter is installed below with its directives unchanged.
    if (filter.most_verbose() < options.static_max) {
        std::string lines = "warning: some trace filter directives would enable traces that are disabled statically\n";
        for (const auto& d : filter.directives)
            if (d.level < options.static_max)
                lines += fmt::format(" | `{}{}{}` would enable the {} level for {}\n", d.target,
                                     d.target.empty() ? "" : "=", level_name(d.level), level_name(d.level),
                                     d.target.empty() ? std::string("all targets")
                                                      : fmt::format("the `{}` target", d.target));
        lines += fmt::format(" = note: the static max level is `{}`\n", level_name(options.static_max));
        std::fputs(lines.c_str(), stderr);
        std::fflush(stderr);
    }
    install_filter(std::move(filter));
    if (options.threaded_output) install_threaded_writer();
}

void flush() {
    // Without a threaded writer nothing is held back, so there is nothing to do.
    if (auto* writer = threaded_writer.load()) writer->flush();
}

bool Category::enabled(Level level) const {
    return level >= installed_filter().load(std::memory_order_acquire)->level_for(name_);
}

// Adds no line feed, which is left to the caller, and writes field values as they are, without
// quoting or escaping.
void append_line(std::string& out, Level level, std::string_view category, std::string_view message,
                 std::initializer_list<Field> fields) {
    using namespace std::chrono;
    // Calendar arithmetic rather than gmtime_r, which takes the C library's time zone lock.
    const auto now = floor<microseconds>(system_clock::now());
    // Cutting the UTC time down to its day gives the date, and the remainder gives the clock time
    // with six digits of microseconds.
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{now - day};
    fmt::format_to(std::back_inserter(out), "{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z {:>5} {}: {}",
                   static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                   static_cast<unsigned>(date.day()), time.hours().count(), time.minutes().count(),
                   time.seconds().count(), time.subseconds().count(), level_name(level), category, message);
    for (const auto& f : fields) {
        out += ' ';
        out += f.name;
        out += '=';
        out += f.value;
    }
}

std::string format_line(Level level, std::string_view category, std::string_view message,
                        std::initializer_list<Field> fields) {
    std::string line;
    append_line(line, level, category, message, fields);
    return line;
}

void Category::write(Level level, std::string_view message, std::initializer_list<Field> fields) const {
    if (auto* writer = threaded_writer.load(std::memory_order_acquire)) {
        // The line is formatted straight into this thread's buffer while its mutex is held,
        // sparing a temporary string. append runs the lambda before returning, so capturing by
        // reference is enough, and it adds the line feed itself.
        writer->append([&](std::string& out) { append_line(out, level, name_, message, fields); });
        return;
    }
    std::string line = format_line(level, name_, message, fields);
    // Added before the write so that line and line feed go out under one hold of the mutex.
    line += '\n';
    write_at_once(line);
}

}  // namespace vantrel::log
