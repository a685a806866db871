/*
 * Writes each accepted spdlog message as one line with a UTC time to a descriptor the sink owns.
 * Formatting uses a buffer per thread and the line goes out in a single write without a lock here,
 * so threads do not share any text being built. Formatting and write failures cost the line but do
 * not reach the code that logged.
 */
#include "main/log_line_sink.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include <fmt/format.h>

namespace tuiostrel {

namespace {

// Names are padded to five characters so that the text after them lines up. Critical messages also
// show as ERROR.
std::string_view level_text(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace: return "TRACE";
        case spdlog::level::debug: return "DEBUG";
        case spdlog::level::info: return " INFO";
        case spdlog::level::warn: return " WARN";
        default: return "ERROR";
    }
}

}  // namespace

std::string_view short_source_path(std::string_view path) {
    // The first root wins, at its last occurrence: "/x/terminal-client/src/a.cpp" gives
    // "terminal-client/src/a.cpp", and "/x/src/a.cpp" gives "src/a.cpp".
    for (std::string_view root : {"/terminal-client/", "/src/"}) {
        if (auto at = path.rfind(root); at != std::string_view::npos) return path.substr(at + 1);
    }
    return path;
}

std::string format_log_line(const spdlog::details::log_msg& message) {
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(message.time.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    std::string line = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z {} ", utc.tm_year + 1900, utc.tm_mon + 1,
                                   utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, micros % 1000000,
                                   level_text(message.level));
    // Messages logged without a source location get no path and line prefix.
    if (!message.source.empty())
        line += fmt::format("{}:{}: ", short_source_path(message.source.filename), message.source.line);
    line.append(message.payload.data(), message.payload.size());
    return line;
}

LogLineSink::LogLineSink(int fd) : fd_(fd) {}

LogLineSink::~LogLineSink() {
    if (fd_ >= 0) ::close(fd_);
}

void LogLineSink::log(const spdlog::details::log_msg& message) {
    if (!should_log(message.level)) return;
    thread_local std::string buffer;
    try {
        buffer = format_log_line(message);
        buffer += '\n';
    } catch (...) {
        return;  // dropped
    }
    // One write; a short or failed one (disk full, file gone) drops the rest of the line.
    ssize_t written;
    // An interrupted write has written nothing, so repeating it cannot duplicate text.
    do {
        written = ::write(fd_, buffer.data(), buffer.size());
    } while (written < 0 && errno == EINTR);
}

}  // namespace tuiostrel
