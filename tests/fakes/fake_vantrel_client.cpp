// Stands in for the client window program in tests: writes its whole argv (argv[0] first),
// each argument followed by a NUL byte, to the file named by FAKE_VANTREL_CLIENT_LOG. The
// file appears at once, complete (written beside it, then renamed), so a test can wait for it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const char* log = std::getenv("FAKE_VANTREL_CLIENT_LOG");
    if (log == nullptr || *log == '\0') return 2;
    const std::string partial = std::string(log) + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) return 2;
    bool written = true;
    for (int i = 0; i < argc; ++i)
        written = written && std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file) == std::strlen(argv[i]) + 1;
    if (std::fclose(file) != 0 || !written) return 2;
    return std::rename(partial.c_str(), log) == 0 ? 0 : 2;
}
