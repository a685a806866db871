// The trust entry of the session folder in its configuration file: where the line goes, when the
// file is left alone, and that the entry is found again after the configuration was stored,
// whatever characters the folder's path holds.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "subsystems/tov/agent/session/config_file.h"
#include "subsystems/tov/agent/session/session_folder_support.h"
#include "subsystems/tov/agent/session/session_trust.h"

namespace vantrel::tov {
namespace {

namespace fs = std::filesystem;
using testing::SessionFolderTest;

// Marks a session folder as trusted in its config.toml and checks the result, first as a plain
// text edit and then on disk. The table cases pass with_session_trust a text together with this
// fixed header, so they do not depend on how a folder is quoted; a separate test covers the
// quoting. The SessionTrust tests run ensure_session_trust on a real folder and compare the stored
// bytes, and the last one also sends the result through read_session_config and
// store_session_config.
constexpr const char* kHeader = "[projects.\"/s\"]";

struct TrustCase {
    const char* name;
    const char* text;
    // No value means that the text already holds the entry and nothing has to be written.
    std::optional<std::string> updated;
    friend void PrintTo(const TrustCase& c, std::ostream* out) { *out << c.name; }
};

// A new table is set off by one blank line: a last line without a line feed gains two, one with a
// line feed gains one more, and a text of nothing but white space gains none. In an existing table
// the line goes behind the last setting, so "x = 1", blank line, "[b]" becomes "x = 1", trust
// line, blank line, "[b]".
const TrustCase kTexts[] = {
    {"empty", "", "[projects.\"/s\"]\ntrust_level = \"trusted\"\n"},
    {"only white space", " \n", " \n[projects.\"/s\"]\ntrust_level = \"trusted\"\n"},
    {"other settings", "model = \"m\"", "model = \"m\"\n\n[projects.\"/s\"]\ntrust_level = \"trusted\"\n"},
    {"other settings ending with a line feed", "model = \"m\"\n",
     "model = \"m\"\n\n[projects.\"/s\"]\ntrust_level = \"trusted\"\n"},
    {"already trusted", "[projects.\"/s\"]\ntrust_level = \"trusted\"\n[b]\n", std::nullopt},
    {"header without the line, before another table", "[projects.\"/s\"]\nx = 1\n\n[b]\ny = 2\n",
     "[projects.\"/s\"]\nx = 1\ntrust_level = \"trusted\"\n\n[b]\ny = 2\n"},
    {"header without the line, at the end", "a = 1\n[projects.\"/s\"]\nx = 1",
     "a = 1\n[projects.\"/s\"]\nx = 1\ntrust_level = \"trusted\"\n"},
    {"another level is not trusted", "[projects.\"/s\"]\ntrust_level = \"untrusted\"\n",
     "[projects.\"/s\"]\ntrust_level = \"untrusted\"\ntrust_level = \"trusted\"\n"},
    {"a trust line of another table does not count", "[projects.\"/s\"]\n[b]\ntrust_level = \"trusted\"\n",
     "[projects.\"/s\"]\ntrust_level = \"trusted\"\n\n[b]\ntrust_level = \"trusted\"\n"},
};

class TrustText : public ::testing::TestWithParam<TrustCase> {};

TEST_P(TrustText, GetsTheTrustLine) { EXPECT_EQ(with_session_trust(GetParam().text, kHeader), GetParam().updated); }

// GoogleTest allows no spaces in test names, so the cases are numbered from Case0 and their
// readable names reach the output through PrintTo.
INSTANTIATE_TEST_SUITE_P(Cases, TrustText, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TrustHeader, QuotesTheFolderAsABasicString) {
    EXPECT_EQ(session_trust_header("/home/u/ai/example.com"), "[projects.\"/home/u/ai/example.com\"]");
    EXPECT_EQ(session_trust_header("/a\"b\\c\nd\te\x01"), "[projects.\"/a\\\"b\\\\c\\nd\\te\\u0001\"]");
    // A byte that is not valid UTF-8 becomes U+FFFD, the bytes EF BF BD, because TOML text must be
    // UTF-8. The valid é beside it is kept.
    EXPECT_EQ(session_trust_header("/\xFF/é"), "[projects.\"/\xEF\xBF\xBD/é\"]");
}

class SessionTrust : public SessionFolderTest {
protected:
    [[nodiscard]] struct stat file_stat() const {
        struct stat info {};
        EXPECT_EQ(::stat(config_path().c_str(), &info), 0);
        return info;
    }
};

TEST_F(SessionTrust, AMissingFileBecomesTheEntryAlone) {
    ASSERT_TRUE(ensure_session_trust(session_));
    EXPECT_EQ(stored_text(), session_trust_header(session_) + "\ntrust_level = \"trusted\"\n");
}

TEST_F(SessionTrust, ATrustedFileIsNotRewritten) {
    const std::string text = "model = \"m\"\n\n" + session_trust_header(session_) + "\ntrust_level = \"trusted\"\n";
    write_config(text);
    // Equal text alone would not reveal a rewrite with the same bytes; a new file renamed over the
    // old one shows up as a different inode.
    const ino_t before = file_stat().st_ino;
    ASSERT_TRUE(ensure_session_trust(session_));
    EXPECT_EQ(stored_text(), text);
    EXPECT_EQ(file_stat().st_ino, before);
}

TEST_F(SessionTrust, FailuresNameTheFile) {
    write_config("\xFF");
    const auto unreadable = ensure_session_trust(session_);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().chain(),
              "failed to read Codex config " + config_path().string() + ": stream did not contain valid UTF-8");

    // A missing config file is no error when reading, so with its folder gone the first step to
    // fail is the write. This also pins that the .codex folder is not created here.
    fs::remove_all(session_ / ".codex");
    const auto no_home = ensure_session_trust(session_);
    ASSERT_FALSE(no_home);
    EXPECT_EQ(no_home.error().message, "failed to write Codex config " + config_path().string());
    ASSERT_TRUE(no_home.error().cause);
    EXPECT_EQ(no_home.error().cause->message, "No such file or directory (os error 2)");
}

// A folder named with characters that TOML must escape keeps its entry valid and findable: the
// file reads as TOML, survives being stored again, and then needs no second entry.
TEST_F(SessionTrust, HostileFolderNamesRoundTrip) {
    // Each name would break a header written without escapes: "ends\" would swallow the closing
    // quote, and the line feed in "brackets]\n[x" would start a line that looks like a table of
    // its own.
    const char* const names[] = {
        "quote\"d", "back\\slash", "ends\\", "new\nline", "tab\tand\rreturn", "unicode é 中 🙂", "[projects.\"x\"]",
        "brackets]\n[x", "control\x01\x7f",
    };
    for (const char* name : names) {
        const fs::path folder = temp_ / name;
        fs::create_directories(folder / ".codex");
        test_support::write_file(folder / ".codex" / "config.toml", "model = \"m\"\n");

        ASSERT_TRUE(ensure_session_trust(folder)) << name;
        const auto config = read_session_config(folder);
        ASSERT_TRUE(config) << name << ": " << config.error().message;
        // The lookup uses the raw path, so it succeeds only if parsing undoes the escapes exactly.
        EXPECT_EQ((*config)["projects"][folder.string()]["trust_level"], "trusted") << name;
        EXPECT_EQ((*config)["model"], "m");

        // The extra table makes the stored configuration differ from the one read. Storing writes
        // the header in the writer's own form, which ensure_session_trust must then recognise;
        // otherwise it would add a second entry and the bytes compared below would differ.
        json::Value changed = *config;
        changed["a"]["b"] = 1;
        ASSERT_TRUE(store_session_config(folder, changed));
        const std::string stored = test_support::read_file(folder / ".codex" / "config.toml");
        ASSERT_TRUE(ensure_session_trust(folder));
        EXPECT_EQ(test_support::read_file(folder / ".codex" / "config.toml"), stored) << name;
        const auto again = read_session_config(folder);
        ASSERT_TRUE(again) << name << ": " << again.error().message;
        EXPECT_EQ(*again, changed) << name;
    }
}

}  // namespace
}  // namespace vantrel::tov
