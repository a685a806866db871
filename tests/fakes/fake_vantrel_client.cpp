// Stands in for the client window program in tests: writes its whole argv (argv[0] first),
// each argument followed by a NUL byte, to the file named by FAKE_VANTREL_CLIENT_LOG. The
// file appears at once, complete (written beside it, then renamed), so a test can wait for it.
// With FAKE_VANTREL_CLIENT_LOG_DIR set instead, each start writes a file of its own there,
// named after its process id, so a test can count the starts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    std::string log;
    if (const char* folder = std::getenv("FAKE_VANTREL_CLIENT_LOG_DIR"); folder != nullptr && *folder != '\0')
        log = std::string(folder) + "/client-" + std::to_string(::getpid()) + ".argv";
    else if (const char* file_name = std::getenv("FAKE_VANTREL_CLIENT_LOG"); file_name != nullptr)
        log = file_name;
    if (log.empty()) return 2;
    const std::string partial = log + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) return 2;
    bool written = true;
    for (int i = 0; i < argc; ++i)
        written = written && std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file) == std::strlen(argv[i]) + 1;
    if (std::fclose(file) != 0 || !written) return 2;
    return std::rename(partial.c_str(), log.c_str()) == 0 ? 0 : 2;
}
