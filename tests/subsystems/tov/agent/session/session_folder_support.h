// A session folder of its own for each test, with helpers for its configuration file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/json/reader.h"
#include "base/json/value.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace vantrel::tov::testing {

// A text that does not parse marks the test as failed and gives a null value, so the caller can go
// on.
inline json::Value parse_json(std::string_view text) {
    auto value = json::read<json::Value>(text);
    EXPECT_TRUE(value) << text << ": " << (value ? "" : value.error().message);
    return value ? *value : json::Value();
}

class SessionFolderTest : public ::testing::Test {
protected:
    vantrel::testing::TempDir temp_{"tov-session-config"};
    // Built from temp_, so it has to stay declared after it: members are initialised in the order
    // of their declaration.
    const std::filesystem::path session_ = temp_ / "ai" / "example.com";

    // The folders exist but no configuration file does, so each test starts without one until it
    // calls write_config().
    void SetUp() override { std::filesystem::create_directories(session_ / ".codex"); }

    [[nodiscard]] std::filesystem::path config_path() const { return session_ / ".codex" / "config.toml"; }
    void write_config(std::string_view text) const { test_support::write_file(config_path(), text); }
    [[nodiscard]] std::string stored_text() const { return test_support::read_file(config_path()); }
};

}  // namespace vantrel::tov::testing
