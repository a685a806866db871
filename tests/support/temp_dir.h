// A fresh folder under the temporary folder for one test, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace vantrel::testing {

class TempDir {
public:
    // The folder is named `<prefix>-XXXXXX`. A test cannot run without it, so failing to make it
    // ends the test program rather than leaving an empty path that would point into the working folder.
    explicit TempDir(std::string_view prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror(("mkdtemp " + pattern).c_str());
            std::abort();
        }
        path_ = pattern;
    }
    // A test may have taken the owner's rights on the folder itself away; they come back first.
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

    // Writes `name` (relative to the folder, its parent folders made as needed) with `text` and the
    // given permission bits; returns its path.
    std::filesystem::path write(const std::filesystem::path& name, std::string_view text,
                                std::filesystem::perms perms = std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write) const {
        const auto file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        std::filesystem::permissions(file, perms);
        return file;
    }

private:
    std::filesystem::path path_;
};

}  // namespace vantrel::testing
