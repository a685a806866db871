// The debug log's sink: one line per event, written to an open file with a single write(2), so
// lines of different threads never mix (the file is opened for appending).
//
//   2025-06-01T12:03:59.123456Z  INFO terminal-client/src/api/run_app.cpp:42: Starting application
#pragma once

#include <memory>
#include <string>

#include <spdlog/sinks/sink.h>

namespace tuiostrel {

// One line without its line feed: UTC time with microseconds, the level in five columns, the
// source location when the event has one, then the message.
std::string format_log_line(const spdlog::details::log_msg& message);

// Source paths as the compiler gave them, cut to the part below the repository.
std::string_view short_source_path(std::string_view path);

class LogLineSink final : public spdlog::sinks::sink {
public:
    // Takes ownership of `fd`.
    explicit LogLineSink(int fd);
    ~LogLineSink() override;
    LogLineSink(const LogLineSink&) = delete;
    LogLineSink& operator=(const LogLineSink&) = delete;

    void log(const spdlog::details::log_msg& message) override;
    void flush() override {}
    void set_pattern(const std::string&) override {}
    void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

private:
    int fd_;
};

}  // namespace tuiostrel
