#include "base/log/log.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "base/text/utf8.h"

namespace vantrel::log {

namespace {

// The filter in force. Filters are installed rarely (at start-up) and read on every log call,
// so a reader only loads a pointer; installed filters are kept for the life of the process.
std::atomic<const Filter*>& installed_filter() {
    static std::atomic<const Filter*> filter{new Filter()};
    return filter;
}

void install_filter(Filter filter) {
    static std::mutex mutex;
    static std::vector<std::unique_ptr<const Filter>> kept;
    std::lock_guard lock(mutex);
    kept.push_back(std::make_unique<const Filter>(std::move(filter)));
    installed_filter().store(kept.back().get(), std::memory_order_release);
}

spdlog::logger& sink_logger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        auto l = std::make_shared<spdlog::logger>("vantrel", sink);
        l->set_pattern("%v");
        l->set_level(spdlog::level::trace);
        l->flush_on(spdlog::level::trace);
        return l;
    }();
    return *logger;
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
    for (const auto& d : directives)
        if (d.level < v) v = d.level;
    return v;
}

ErrorOr<Filter> parse_filter(std::string_view text) {
    Filter filter;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto comma = text.find(',', start);
        auto piece = text::trim_ascii(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        if (piece.empty()) continue;
        Directive d;
        auto eq = piece.find('=');
        if (eq == std::string_view::npos) {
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
    if (!taken) {
        auto parsed = parse_filter(options.default_filter);
        if (parsed) filter = std::move(*parsed);
    }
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
}

bool Category::enabled(Level level) const {
    return level >= installed_filter().load(std::memory_order_acquire)->level_for(name_);
}

std::string format_line(Level level, std::string_view category, std::string_view message,
                        std::initializer_list<Field> fields) {
    auto now = std::chrono::system_clock::now();
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    std::string line = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z {:>5} {}: {}", utc.tm_year + 1900,
                                   utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                                   micros % 1000000, level_name(level), category, message);
    for (const auto& f : fields) {
        line += ' ';
        line += f.name;
        line += '=';
        line += f.value;
    }
    return line;
}

void Category::write(Level level, std::string_view message, std::initializer_list<Field> fields) const {
    sink_logger().log(spdlog::level::info, "{}", format_line(level, name_, message, fields));
}

}  // namespace vantrel::log
