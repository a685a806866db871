// Fake desktop peers (tests/fakes) started as child processes on the private session bus.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include <glib-unix.h>
#include <glib.h>
#include <gtest/gtest.h>

namespace vantrel::shell::desktop::test {

// A fake peer as a child process whose output lines are gathered on the default main context.
// It ends when its standard input closes, which the destructor does.
class FakePeer {
public:
    explicit FakePeer(std::vector<std::string> command) {
        std::vector<char*> argv;
        for (auto& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);
        GError* error = nullptr;
        int in = -1;
        int out = -1;
        if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                      nullptr, &pid_, &in, &out, nullptr, &error)) {
            ADD_FAILURE() << "could not start " << command.at(0) << ": " << error->message;
            g_error_free(error);
            return;
        }
        stdin_ = in;
        stdout_ = out;
        source_ = g_unix_fd_add(stdout_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_output, this);
    }
    ~FakePeer() {
        if (source_ != 0) g_source_remove(source_);
        if (stdin_ >= 0) ::close(stdin_);  // the fake ends when its input closes
        if (stdout_ >= 0) ::close(stdout_);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    // Writes one command line to the fake's standard input.
    void send(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(stdin_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    [[nodiscard]] std::size_t count(const std::string& prefix) const {
        std::size_t n = 0;
        for (const auto& line : lines_) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    [[nodiscard]] bool saw(const std::string& prefix) const {
        for (const auto& line : lines_)
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // The lines "property <name> <value>", as a map.
    [[nodiscard]] std::map<std::string, std::string> properties() const {
        std::map<std::string, std::string> out;
        for (const auto& line : lines_) {
            if (line.rfind("property ", 0) != 0) continue;
            const auto rest = line.substr(9);
            const auto space = rest.find(' ');
            out[rest.substr(0, space)] = space == std::string::npos ? "" : rest.substr(space + 1);
        }
        return out;
    }
    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }

private:
    static gboolean on_output(gint fd, GIOCondition, gpointer data) {
        auto* self = static_cast<FakePeer*>(data);
        char chunk[1024];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) {
            self->source_ = 0;
            return G_SOURCE_REMOVE;
        }
        self->pending_.append(chunk, static_cast<std::size_t>(n));
        for (auto end = self->pending_.find('\n'); end != std::string::npos; end = self->pending_.find('\n')) {
            self->lines_.push_back(self->pending_.substr(0, end));
            self->pending_.erase(0, end + 1);
        }
        return G_SOURCE_CONTINUE;
    }

    GPid pid_ = 0;
    int stdin_ = -1;
    int stdout_ = -1;
    guint source_ = 0;
    std::string pending_;
    std::vector<std::string> lines_;
};

}  // namespace vantrel::shell::desktop::test
