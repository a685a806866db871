// A temporary home for one test: HOME, XDG_DATA_HOME and XDG_CONFIG_HOME point into a new
// temporary folder for the length of the scope, which is removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "base/scoped_env.h"

namespace vantrel::test_support {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-host-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class TempHome {
public:
    TempHome()
        : home_("HOME", (dir_.path() / "home").string()),
          data_("XDG_DATA_HOME", (dir_.path() / "data").string()),
          config_("XDG_CONFIG_HOME", (dir_.path() / "config").string()) {}

    [[nodiscard]] std::filesystem::path root() const { return dir_.path(); }
    [[nodiscard]] std::filesystem::path data() const { return dir_.path() / "data"; }
    [[nodiscard]] std::filesystem::path config() const { return dir_.path() / "config"; }

private:
    TempDir dir_;
    ScopedEnv home_;
    ScopedEnv data_;
    ScopedEnv config_;
};

}  // namespace vantrel::test_support
