// Small file helpers and the fake desktop opener for the local file tests.
#pragma once

#include "support/file_contents.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/scoped_env.h"

namespace vantrel::tov::testing {

namespace fs = std::filesystem;

using test_support::read_file;
using test_support::write_file;
// The names in `folder`, hidden ones included.
inline std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// Points the opener at the fake, which appends each target it is given to a log file.
// Tests that need it skip where the fake was not built (builds without the programs).
class FakeOpener {
public:
    explicit FakeOpener(const fs::path& log) : log_(log), log_env_("FAKE_OPENER_LOG", log.string()) {}

    static std::optional<std::string> program() {
#ifdef VANTREL_FAKE_OPENER
        return std::string(VANTREL_FAKE_OPENER);
#else
        return std::nullopt;
#endif
    }

    // The targets the opener was started with, one per run.
    std::vector<std::string> targets() const {
        std::vector<std::string> lines;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    fs::path log_;
    test_support::ScopedEnv opener_env_{"VANTREL_OPENER", program()};
    test_support::ScopedEnv log_env_;
    test_support::ScopedEnv exit_env_{"FAKE_OPENER_EXIT", std::nullopt};
};

#define SKIP_WITHOUT_FAKE_OPENER()                                                    \
    do {                                                                              \
        if (!::vantrel::tov::testing::FakeOpener::program())                          \
            GTEST_SKIP() << "the fake opener is built only with the programs";        \
    } while (0)

}  // namespace vantrel::tov::testing
