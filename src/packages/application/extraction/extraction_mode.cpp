/*
 * Turns the command line into one extraction and its outcome into an exit status.
 */
#include "packages/application/extraction/extraction_mode.h"

#include <cstdio>
#include <string_view>

#include "packages/application/extraction/extract_application.h"
#include "packages/application/extraction/extraction_texts.h"

namespace vantrel::packages::extraction {

bool is_extraction_mode(int argc, const char* const* argv) { return argc >= 2 && std::string_view(argv[1]) == option; }

int run_extraction_mode(int argc, const char* const* argv) {
    // argc counts the program name and the option, so 4 means exactly two paths. Any other count
    // becomes an error that leaves by the same way as a failed extraction.
    const auto done =
        argc == 4 ? extract_application(argv[2], argv[3]) : ErrorOr<void>(make_error(texts::requires_paths()));
    if (done) return 0;
    const std::string line = texts::failed_line(done.error().message);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return 1;
}

}  // namespace vantrel::packages::extraction
