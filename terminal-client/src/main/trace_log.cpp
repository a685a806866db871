/*
 * Keeps the process's trace log, a logger paired with its filter, behind one atomic pointer that
 * readers load without a lock. The filter that filter_from_text builds goes to install, which
 * publishes it together with the logger. enabled asks that filter, while write checks just that a
 * log is installed, so callers must ask enabled first, as TUIOSTREL_TRACE does.
 */
#include "main/trace_log.h"

#include <atomic>
#include <mutex>
#include <vector>

#include <fmt/format.h>
#include <spdlog/logger.h>

#include "base/text/utf8.h"

namespace tuiostrel::trace {

namespace {

struct Installed {
    std::shared_ptr<spdlog::logger> logger;
    vantrel::log::Filter filter;
};

// Installed once and kept until the process ends (readers only load the pointer).
std::atomic<const Installed*> installed{nullptr};

spdlog::level::level_enum spdlog_level(Level level) {
    switch (level) {
        case Level::trace: return spdlog::level::trace;
        case Level::debug: return spdlog::level::debug;
        case Level::info: return spdlog::level::info;
        case Level::warn: return spdlog::level::warn;
        case Level::error: return spdlog::level::err;
        case Level::off: break;
    }
    return spdlog::level::off;
}

}  // namespace

vantrel::log::Filter filter_from_text(std::string_view text, std::string& warnings) {
    vantrel::log::Filter filter;
    std::size_t start = 0;
    // The last piece sets `start` to size + 1, which ends the loop; a start equal to the size is
    // still valid and gives an empty piece. For `a,` the second pass starts at 2, finds nothing
    // and is skipped without a warning.
    while (start <= text.size()) {
        auto comma = text.find(',', start);
        auto directive_text = vantrel::text::trim_ascii(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        if (directive_text.empty()) continue;
        auto parsed = vantrel::log::parse_filter(directive_text);
        if (!parsed) {
            warnings += fmt::format("warning: invalid filter directive `{}` ignored\n", directive_text);
            continue;
        }
        for (auto& directive : parsed->directives) filter.directives.push_back(std::move(directive));
    }
    if (filter.directives.empty()) filter.directives.push_back({"", Level::error});
    return filter;
}

bool install(std::shared_ptr<spdlog::logger> logger, vantrel::log::Filter filter) {
    auto* fresh = new Installed{std::move(logger), std::move(filter)};
    const Installed* expected = nullptr;
    // Of two racing installs one finds the null pointer and wins; the other deletes its own pair,
    // which no reader has seen. The release half makes the finished pair visible to the acquire
    // loads in enabled and write.
    if (!installed.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
        delete fresh;
        return false;
    }
    return true;
}

bool enabled(Level level) {
    const Installed* log = installed.load(std::memory_order_acquire);
    return log != nullptr && level != Level::off && level >= log->filter.level_for(kTarget);
}

void write(Level level, std::source_location where, std::string_view message, std::initializer_list<Field> fields) {
    const Installed* log = installed.load(std::memory_order_acquire);
    if (log == nullptr) return;
    std::string text(message);
    for (const auto& field : fields) {
        if (field.name.starts_with("log.")) continue;
        if (!text.empty()) text += ' ';
        text += field.name;
        text += '=';
        text += field.value;
    }
    try {
        // The text is passed as an argument to `{}`, so braces in a message or a field value are
        // not read as format syntax.
        log->logger->log(spdlog::source_loc{where.file_name(), static_cast<int>(where.line()), where.function_name()},
                         spdlog_level(level), "{}", text);
    } catch (...) {
        // A line that cannot be written is dropped.
    }
}

void uninstall_for_tests() {
    // The old one is kept: another thread may still be reading it.
    static std::mutex mutex;
    static std::vector<std::unique_ptr<const Installed>> retired;
    std::lock_guard lock(mutex);
    if (const Installed* old = installed.exchange(nullptr, std::memory_order_acq_rel)) retired.emplace_back(old);
}

}  // namespace tuiostrel::trace
