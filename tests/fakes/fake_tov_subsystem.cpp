// Stands in for tov-subsystem in tests of vantrel's start and stop. It speaks the same line
// protocol on its standard streams; FAKE_TOV_MODE chooses how it behaves:
//   ready        (default) reports "ready" at once and exits when a stop line arrives;
//   gate         reports "ready" once the file FAKE_TOV_GATE exists, then behaves like ready;
//   never        never reports "ready"; exits when a stop line arrives;
//   ignore-stop  reports "ready" at once, then ignores stop lines, SIGTERM, SIGINT and SIGHUP,
//                so only SIGKILL ends it.
// Every byte read from standard input is appended to the file FAKE_TOV_STDIN_LOG (when set)
// as soon as it arrives; the process id goes to FAKE_TOV_PID_FILE (when set), written
// beside it and renamed, so a test sees it complete.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string env_or(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

void say(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void write_pid_file(const std::string& path) {
    if (path.empty()) return;
    const std::string partial = path + ".partial";
    if (std::FILE* file = std::fopen(partial.c_str(), "w")) {
        std::fprintf(file, "%d\n", static_cast<int>(::getpid()));
        std::fclose(file);
        std::rename(partial.c_str(), path.c_str());
    }
}

void record_input(const std::string& log, const char* bytes, std::size_t size) {
    if (log.empty()) return;
    if (std::FILE* file = std::fopen(log.c_str(), "ab")) {
        std::fwrite(bytes, 1, size, file);
        std::fclose(file);
    }
}

bool exists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

}  // namespace

int main() {
    const std::string mode = env_or("FAKE_TOV_MODE", "ready");
    const std::string input_log = env_or("FAKE_TOV_STDIN_LOG", "");
    const std::string gate = env_or("FAKE_TOV_GATE", "");
    const bool ignore_stop = mode == "ignore-stop";
    if (ignore_stop) {
        std::signal(SIGTERM, SIG_IGN);
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGHUP, SIG_IGN);
    }
    write_pid_file(env_or("FAKE_TOV_PID_FILE", ""));
    say(R"({"event":"starting"})");
    say("fake subsystem preparing");

    bool ready = false;
    if (mode == "ready" || ignore_stop) {
        say(R"({"event":"ready"})");
        ready = true;
    }
    std::string pending;
    for (;;) {
        if (!ready && mode == "gate" && exists(gate)) {
            say(R"({"event":"ready"})");
            ready = true;
        }
        pollfd input{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
        const int polled = ::poll(&input, 1, mode == "gate" && !ready ? 10 : -1);
        if (polled <= 0) continue;
        char buffer[512];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0) continue;
        if (got == 0) {
            if (ignore_stop) {
                // Standard input closed: keep running until killed.
                for (;;) ::pause();
            }
            return 0;
        }
        record_input(input_log, buffer, static_cast<std::size_t>(got));
        pending.append(buffer, static_cast<std::size_t>(got));
        if (!ignore_stop && pending.find(R"("event":"stop")") != std::string::npos) {
            say(R"({"event":"stopping"})");
            say(R"({"event":"stopped"})");
            return 0;
        }
    }
}
