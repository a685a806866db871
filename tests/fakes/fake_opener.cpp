// Stands in for the desktop opener in tests: appends its first argument and a line feed to
// the file named by FAKE_OPENER_LOG. Exits with FAKE_OPENER_EXIT (a number) when that is
// set, so tests can see how a failing opener is reported. With FAKE_OPENER_HOLD (a path) it
// returns only once that file exists (at most ten minutes), as an opener that takes its time, and
// then makes "<that path>.released", so a test can wait for it to have let go.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* log = std::getenv("FAKE_OPENER_LOG");
    if (log == nullptr || *log == '\0') return 2;
    std::FILE* file = std::fopen(log, "a");
    if (file == nullptr) return 2;
    const char* target = argc > 1 ? argv[1] : "";
    const bool written = std::fwrite(target, 1, std::strlen(target), file) == std::strlen(target) &&
                         std::fputc('\n', file) != EOF;
    if (std::fclose(file) != 0 || !written) return 2;
    if (const char* hold = std::getenv("FAKE_OPENER_HOLD"); hold != nullptr && *hold != '\0') {
        struct stat info {};
        for (int i = 0; i < 60000 && ::stat(hold, &info) != 0; ++i) ::usleep(10000);
        const std::string released = std::string(hold) + ".released";
        if (std::FILE* mark = std::fopen(released.c_str(), "w"); mark != nullptr) std::fclose(mark);
    }
    if (const char* code = std::getenv("FAKE_OPENER_EXIT"); code != nullptr && *code != '\0')
        return std::atoi(code);
    return 0;
}
