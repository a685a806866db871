// Catches what the program logs: standard error goes to a file while a LogCapture lives, and
// the log lets the system's own categories through at info level.
#pragma once

#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/fs/unique_fd.h"
#include "base/log/log.h"

namespace vantrel::tov::testing {

class LogCapture {
public:
    LogCapture() {
        log::setup({.env_var = "VANTREL_TEST_UNSET_LOG_FILTER", .default_filter = "vantrel=info"});
        char name[] = "/tmp/vantrel-log-XXXXXX";
        file_.reset(::mkstemp(name));
        if (!file_) std::abort();
        ::unlink(name);
        saved_.reset(::dup(STDERR_FILENO));
        ::fflush(stderr);
        ::dup2(file_.get(), STDERR_FILENO);
    }
    ~LogCapture() {
        ::fflush(stderr);
        ::dup2(saved_.get(), STDERR_FILENO);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything logged so far.
    [[nodiscard]] std::string text() const {
        log::flush();
        std::string out;
        char buffer[65536];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(file_.get(), buffer, sizeof buffer, at);
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
            at += n;
        }
        return out;
    }

private:
    UniqueFd file_;
    UniqueFd saved_;
};

}  // namespace vantrel::tov::testing
