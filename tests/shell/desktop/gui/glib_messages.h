// What GLib and the libraries on it log for tests that want to hear none of it.
#pragma once

#include <string>
#include <vector>

#include <glib.h>

namespace vantrel::shell::desktop::test {

// The warnings and criticals logged while it lives, as "<domain>: <message>".
class GlibMessages {
public:
    GlibMessages() { previous_ = g_log_set_default_handler(record, this); }
    ~GlibMessages() { g_log_set_default_handler(previous_, nullptr); }
    GlibMessages(const GlibMessages&) = delete;
    GlibMessages& operator=(const GlibMessages&) = delete;
    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }

private:
    static void record(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
        if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) == 0) return;
        static_cast<GlibMessages*>(data)->lines_.push_back(std::string(domain != nullptr ? domain : "") + ": " +
                                                           message);
    }
    GLogFunc previous_;
    std::vector<std::string> lines_;
};

}  // namespace vantrel::shell::desktop::test
