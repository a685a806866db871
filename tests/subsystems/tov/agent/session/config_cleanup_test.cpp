// The clean-up before every read: inline environment tables spread over several lines become
// sections, and a file that needs none is never written.
#include <sys/stat.h>

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "subsystems/tov/agent/session/config_cleanup.h"
#include "subsystems/tov/agent/session/session_folder_support.h"

namespace vantrel::tov {
namespace {

using testing::SessionFolderTest;

// An absent result means the text needs no rewriting. A present one is the full new text, not just
// the changed section.
struct CleanupCase {
    const char* name;
    const char* text;
    std::optional<std::string> cleaned;
    friend void PrintTo(const CleanupCase& c, std::ostream* out) { *out << c.name; }
};

// In the first row the "env = {" line becomes the header [mcp_servers.x.env], taken from the table
// above it, the entries lose their indentation and trailing commas, and the closing brace goes.
// Keys after an empty block stay in their own table, as y = 2 does. The last two rows differ only
// in a final line feed: with it the result is a text without that line feed, and without it there
// is nothing to change.
const CleanupCase kCases[] = {
    {"a block becomes a section",
     "[mcp_servers.x]\nretries = 3\nenv = {\n    A = 1,\n    B = 2\n}",
     "[mcp_servers.x]\nretries = 3\n[mcp_servers.x.env]\nA = 1\nB = 2"},
    {"a final line feed is not kept, later tables follow",
     "[a]\n  env = {  \n\n  K = \"v\" ,,\n  }  \n[b]\nx = 1\n", "[a]\n[a.env]\nK = \"v\"\n[b]\nx = 1"},
    {"carriage returns before line feeds go with the line ends", "[a]\r\nenv = {\r\nK = 1\r\n}\r\n",
     "[a]\n[a.env]\nK = 1"},
    {"the table name loses all its brackets", "[[srv]]\nenv = {\nK = 1\n}", "[[srv]]\n[srv.env]\nK = 1"},
    {"a block without entries disappears", "[a]\nx = 1\nenv = {\n\n}\ny = 2", "[a]\nx = 1\ny = 2"},
    {"each block goes under its own table", "[a]\nenv = {\nA = 1\n}\n[b]\nenv = {\nB = 2\n}",
     "[a]\n[a.env]\nA = 1\n[b]\n[b.env]\nB = 2"},
    {"no env line: nothing to do, whatever the line ends", "[a]\r\nx = 1\r\n\r\n", std::nullopt},
    {"a block not closed leaves the text alone", "[a]\nenv = {\nA = 1\n", std::nullopt},
    {"a whole inline table on one line is no block", "[a]\nenv = { A = 1 }\n", std::nullopt},
    {"an env line before any table is kept with what follows it", "env = {\nA = 1\n}", std::nullopt},
    {"a block opened before any table changes nothing", "env = {\nA = 1\n}\n", "env = {\nA = 1\n}"},
};

class EnvTableCleanup : public ::testing::TestWithParam<CleanupCase> {};

// Compares the optionals themselves, so a row expecting no rewriting fails if the same text comes
// back as a result.
TEST_P(EnvTableCleanup, RewritesTheText) { EXPECT_EQ(expand_inline_env_tables(GetParam().text), GetParam().cleaned); }

INSTANTIATE_TEST_SUITE_P(Cases, EnvTableCleanup, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

class NormalizeSessionConfig : public SessionFolderTest {
protected:
    // Identifies the file itself and not its content: a file replaced by renaming another over it
    // would have a new inode even if the text were equal. The check inside is an EXPECT because
    // googletest's fatal assertions cannot be used in a function that returns a value.
    [[nodiscard]] ino_t inode() const {
        struct stat info {};
        EXPECT_EQ(::stat(config_path().c_str(), &info), 0);
        return info.st_ino;
    }
};

// A missing file is a success with nothing rewritten, and the clean-up must not create one.
TEST_F(NormalizeSessionConfig, AMissingFileIsNotRewritten) {
    const auto rewritten = normalize_session_config(session_);
    ASSERT_TRUE(rewritten);
    EXPECT_FALSE(*rewritten);
    EXPECT_FALSE(std::filesystem::exists(config_path()));
}

TEST_F(NormalizeSessionConfig, AFileWithoutEnvBlocksIsLeftUntouched) {
    // The carriage returns would be lost if the lines were split and joined again, so they reveal
    // a needless rewrite.
    write_config("[a]\r\nx = 1\r\n");
    const ino_t before = inode();
    const auto rewritten = normalize_session_config(session_);
    ASSERT_TRUE(rewritten);
    EXPECT_FALSE(*rewritten);
    EXPECT_EQ(stored_text(), "[a]\r\nx = 1\r\n");
    EXPECT_EQ(inode(), before);
}

TEST_F(NormalizeSessionConfig, ABlockIsWrittenBackAsASection) {
    write_config("[mcp_servers.x]\nenv = {\n  A = 1,\n}\n");
    const auto rewritten = normalize_session_config(session_);
    ASSERT_TRUE(rewritten);
    EXPECT_TRUE(*rewritten);
    // The comma after the entry and the final line feed are both gone, which is the text of
    // expand_inline_env_tables() stored unchanged.
    EXPECT_EQ(stored_text(), "[mcp_servers.x]\n[mcp_servers.x.env]\nA = 1");
}

TEST_F(NormalizeSessionConfig, AFileThatCannotBeReadNamesTheFileAndTheCause) {
    // The text contains an env block, but the invalid byte inside it stops the clean-up before any
    // rewriting.
    write_config("[a]\nenv = {\n\xFF\n}\n");
    const auto rewritten = normalize_session_config(session_);
    ASSERT_FALSE(rewritten);
    EXPECT_EQ(rewritten.error().chain(), "failed to read session config " + config_path().string() +
                                             ": stream did not contain valid UTF-8");

    // A folder under the file's name is an error, unlike a missing file, which the clean-up lets
    // pass.
    std::filesystem::remove(config_path());
    std::filesystem::create_directory(config_path());
    const auto folder = normalize_session_config(session_);
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().chain(),
              "failed to read session config " + config_path().string() + ": Is a directory (os error 21)");
}

}  // namespace
}  // namespace vantrel::tov
