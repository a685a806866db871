// A temporary home for one test: HOME, XDG_DATA_HOME and XDG_CONFIG_HOME point into a new
// temporary folder for the length of the scope, which is removed afterwards.
#pragma once

#include <filesystem>

#include "base/scoped_env.h"
#include "support/temp_dir.h"

namespace vantrel::test_support {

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
    testing::TempDir dir_{"vantrel-host"};
    ScopedEnv home_;
    ScopedEnv data_;
    ScopedEnv config_;
};

}  // namespace vantrel::test_support
