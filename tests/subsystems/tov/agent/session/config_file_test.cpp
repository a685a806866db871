// The configuration file of a session: reading it (with its clean-up), storing it whole through
// a temporary file, the update modes, and the error texts of each step.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "subsystems/tov/agent/session/config_file.h"
#include "subsystems/tov/agent/session/session_folder_support.h"

namespace vantrel::tov {
namespace {

namespace fs = std::filesystem;
using testing::parse_json;
using testing::SessionFolderTest;

class SessionConfigFile : public SessionFolderTest {
protected:
    // Lists everything in the agent home, so a temporary file left behind by a store shows up as
    // an extra name. The folder has to exist, as the iterator throws otherwise.
    [[nodiscard]] std::set<std::string> files_in_agent_home() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(session_ / ".codex")) names.insert(entry.path().filename());
        return names;
    }
};

TEST_F(SessionConfigFile, ReadsTheCleanedUpFile) {
    write_config("model = \"m\"\n[mcp_servers.x]\nenv = {\n  A = \"1\",\n}\n");
    const auto config = read_session_config(session_);
    ASSERT_TRUE(config) << config.error().message;
    EXPECT_EQ(*config, parse_json(R"({"mcp_servers":{"x":{"env":{"A":"1"}}},"model":"m"})"));
    // Reading has a side effect: the cleaned text is also written back, so the file on disk
    // changes although the caller only asked for its value.
    EXPECT_EQ(stored_text(), "model = \"m\"\n[mcp_servers.x]\n[mcp_servers.x.env]\nA = \"1\"");
}

TEST_F(SessionConfigFile, ReadErrorsNameTheFileAndTheCause) {
    const std::string file = config_path().string();
    const auto missing = read_session_config(session_);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message,
              "failed to read session config " + file + ": No such file or directory (os error 2)");

    write_config("a = 1\na = 2\n");
    const auto duplicate = read_session_config(session_);
    ASSERT_FALSE(duplicate);
    EXPECT_TRUE(duplicate.error().message.starts_with("failed to parse session config " + file +
                                                      " as TOML: TOML parse error at line 2, column "))
        << duplicate.error().message;

    write_config("a = \"\xC3\"\n");
    const auto not_utf8 = read_session_config(session_);
    ASSERT_FALSE(not_utf8);
    EXPECT_EQ(not_utf8.error().message, "failed to read session config " + file + ": stream did not contain valid UTF-8");

    // The same kind of invalid byte as above, now inside an env block. The message must be the
    // same whether or not the file has a block to clean up.
    write_config("[a]\nenv = {\n\xC3\n}\n");
    const auto cleanup = read_session_config(session_);
    ASSERT_FALSE(cleanup);
    EXPECT_EQ(cleanup.error().message, "failed to read session config " + file + ": stream did not contain valid UTF-8");
}

// Only absence is forgiven. Treating a broken file as empty would let the next update overwrite
// settings that are still in it.
TEST_F(SessionConfigFile, AMissingFileLoadsAsAnEmptyObjectButABrokenOneFails) {
    const auto empty = load_session_config_or_empty(session_);
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, json::Value::object());

    write_config("not toml");
    const auto broken = load_session_config_or_empty(session_);
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().message.starts_with("failed to parse session config ")) << broken.error().message;
}

TEST_F(SessionConfigFile, StoringReplacesTheFileThroughATemporaryFile) {
    write_config("# a comment\nmodel = 'old'\n");
    ::chmod(config_path().c_str(), 0640);
    // Opened before the store, so this stream stays tied to the old file even after its name
    // refers to a new one.
    std::ifstream still_open(config_path());
    ASSERT_TRUE(store_session_config(session_, parse_json(R"({"model":"new","a":{"b":1}})")));

    // The text is built from the value alone, so the comment and the single quotes are gone.
    // "model" is written before the table because in TOML a key that follows the [a] header would
    // belong to that table.
    EXPECT_EQ(stored_text(), "model = \"new\"\n\n[a]\nb = 1\n");
    // The reader that had the old file open still reads the old file whole: it was renamed over,
    // not rewritten in place.
    std::string old_text((std::istreambuf_iterator<char>(still_open)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old_text, "# a comment\nmodel = 'old'\n");
    // The temporary file must be gone once the store succeeds, leaving the configuration as the
    // only entry.
    EXPECT_EQ(files_in_agent_home(), std::set<std::string>{"config.toml"});
    // The new file takes over the mode of the one it replaces. Without that step, each store would
    // reset permissions chosen by the user.
    EXPECT_EQ(fs::status(config_path()).permissions(), static_cast<fs::perms>(0640));
}

TEST_F(SessionConfigFile, StoringCreatesTheAgentHome) {
    fs::remove_all(session_);
    ASSERT_TRUE(store_session_config(session_, parse_json(R"({"x":1})")));
    EXPECT_EQ(stored_text(), "x = 1\n");
    // umask() can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A new agent home and a new file get the usual defaults less the mask: with a mask of 022
    // that is 0755 and 0644. An agent home created by the login writers is 0700 instead.
    EXPECT_EQ(fs::status(session_ / ".codex").permissions(), static_cast<fs::perms>(0777 & ~mask));
    EXPECT_EQ(fs::status(config_path()).permissions(), static_cast<fs::perms>(0666 & ~mask));
}

TEST_F(SessionConfigFile, StoreErrorsLeaveTheFileAsItWas) {
    write_config("kept = true\n");
    // The null sits one level down, so the whole value has to be checked. Serializing fails before
    // the stored file is touched.
    const auto null_value = store_session_config(session_, parse_json(R"({"a":{"b":null}})"));
    ASSERT_FALSE(null_value);
    EXPECT_EQ(null_value.error().message, "failed to serialize session config to TOML: unsupported null value");
    EXPECT_EQ(stored_text(), "kept = true\n");

    const fs::path blocked = temp_ / "blocked";
    // A plain file stands in for the session folder, so the agent home cannot be created below it.
    test_support::write_file(blocked, "");
    const auto no_folder = store_session_config(blocked, parse_json("{}"));
    ASSERT_FALSE(no_folder);
    EXPECT_EQ(no_folder.error().message,
              "failed to create session config directory " + (blocked / ".codex").string() + ": Not a directory (os error 20)");

    // A folder takes the place of the configuration file. The agent home is fine this time, and
    // the failure comes from the write step with its own message.
    fs::remove(config_path());
    fs::create_directory(config_path());
    const auto folder_in_the_way = store_session_config(session_, parse_json("{}"));
    ASSERT_FALSE(folder_in_the_way);
    EXPECT_EQ(folder_in_the_way.error().message,
              "failed to write session config " + config_path().string() + ": Is a directory (os error 21)");
}

struct ModeCase {
    const char* mode;
    const char* stored_after;
};

// Runs the three modes below the bridge, where the choice is made by function and flag instead of
// by the text of a message.
TEST_F(SessionConfigFile, UpdateModesOnAStoredConfiguration) {
    const char* stored = "b = true\n\n[a]\nx = 1\ny = [1, 2]\n";
    const json::Value patch = parse_json(R"({"a":{"y":[3]},"c":5})");
    const ModeCase cases[] = {
        {"patch", R"({"a":{"x":1,"y":[3]},"b":true,"c":5})"},
        {"replace", R"({"a":{"y":[3]},"c":5})"},
        {"replace_keys", R"({"a":{"y":[3]},"b":true,"c":5})"},
    };
    // The file is written again for each mode, so every result starts from the same stored text
    // and not from the previous one.
    for (const auto& c : cases) {
        write_config(stored);
        const std::string mode = c.mode;
        // Replacing keys has a function of its own. The other two modes share
        // update_session_config(), whose last argument is true to replace everything and false to
        // merge.
        const auto updated = mode == "replace_keys" ? apply_session_config_keys(session_, patch)
                                                    : update_session_config(session_, patch, mode == "replace");
        ASSERT_TRUE(updated) << c.mode << ": " << updated.error().message;
        EXPECT_EQ(*updated, parse_json(c.stored_after)) << c.mode;
        // Reads the file again, so the returned value is also checked against what was stored.
        const auto reread = read_session_config(session_);
        ASSERT_TRUE(reread);
        EXPECT_EQ(*reread, parse_json(c.stored_after)) << c.mode;
    }
}

TEST_F(SessionConfigFile, UpdatesOnAMissingOrBrokenFile) {
    const json::Value patch = parse_json(R"({"model":"m"})");
    // With no file yet, a patch is merged into an empty configuration and creates the file.
    const auto patched = update_session_config(session_, patch, false);
    ASSERT_TRUE(patched);
    EXPECT_EQ(stored_text(), "model = \"m\"\n");

    write_config("broken = ");
    // Both of these need the stored configuration as their base, so they fail on a broken one and
    // leave its text alone.
    EXPECT_FALSE(update_session_config(session_, patch, false));
    EXPECT_FALSE(apply_session_config_keys(session_, patch));
    EXPECT_EQ(stored_text(), "broken = ");
    // Replacing does not read the file, so it mends a broken one.
    ASSERT_TRUE(update_session_config(session_, patch, true));
    EXPECT_EQ(stored_text(), "model = \"m\"\n");

    // Replacing by key needs member names, which an array does not have, so it is refused with an
    // error that names the mode.
    const auto not_object = apply_session_config_keys(session_, parse_json("[1]"));
    ASSERT_FALSE(not_object);
    EXPECT_EQ(not_object.error().message, "bridge/config/update with mode=replace_keys requires an object payload");
}

TEST_F(SessionConfigFile, APatchHoldingANullFailsInEveryModeAndKeepsTheFile) {
    const char* stored = "model = \"m\"\n";
    // The null is inside an array inside an object, so looking only at the members of objects
    // would miss it.
    const json::Value patch = parse_json(R"({"a":{"b":[null]}})");
    // Mode 0 merges, 1 replaces everything and 2 replaces top-level keys.
    for (int mode = 0; mode < 3; ++mode) {
        write_config(stored);
        const auto updated = mode == 2 ? apply_session_config_keys(session_, patch)
                                       : update_session_config(session_, patch, mode == 1);
        ASSERT_FALSE(updated) << mode;
        EXPECT_EQ(updated.error().message, "failed to serialize session config to TOML: unsupported null value");
        EXPECT_EQ(stored_text(), stored);
    }
}

}  // namespace
}  // namespace vantrel::tov
