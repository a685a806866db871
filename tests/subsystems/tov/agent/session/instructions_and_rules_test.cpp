// S/AGENTS.md follows its template on every run; the command rules file is kept while it
// begins with the rendered template, so the agent's own amendments survive.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "subsystems/tov/agent/session/agent_home_support.h"
#include "subsystems/tov/agent/session/instructions.h"
#include "subsystems/tov/agent/session/rules.h"

namespace vantrel::tov {
namespace {

namespace stdfs = std::filesystem;
using testing::AgentHomeTest;
using testing::mode_of;

// Runs the instructions writer on the fixture's template path and session folder. A test supplies
// or leaves out the template, calls write() as often as it needs, and then looks at what stands in
// the session folder.
class Instructions : public AgentHomeTest {
protected:
    ErrorOr<void> write() const { return write_session_instructions(paths_.agents_template, session_); }
};

TEST_F(Instructions, AreCopiedOnEveryRunAndSkippedWithoutATemplate) {
    stdfs::create_directories(session_);
    // A missing template is no error: the call succeeds and creates nothing.
    ASSERT_TRUE(write());
    EXPECT_FALSE(stdfs::exists(session_ / "AGENTS.md"));

    write_template("AGENTS.md.file", "# Agent\n");
    ASSERT_TRUE(write());
    // The edit between two writes tells an unconditional copy from one made only when the file is
    // missing.
    test_support::write_file(session_ / "AGENTS.md", "# Edited\n");
    ASSERT_TRUE(write());
    EXPECT_EQ(test_support::read_file(session_ / "AGENTS.md"), "# Agent\n");
    EXPECT_EQ(mode_of(session_ / "AGENTS.md"), 0644u);
    // The copy belongs in the session folder itself, not in the agent home beside the rules and
    // the configuration.
    EXPECT_FALSE(stdfs::exists(home_ / "AGENTS.md"));
}

TEST_F(Instructions, FailuresNameTheFile) {
    // A directory under the target's name blocks the write even for root, which a read-only mode
    // would not do.
    stdfs::create_directories(session_ / "AGENTS.md");
    write_template("AGENTS.md.file", "# Agent\n");
    const auto blocked = write();
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().message, "failed to write session AGENTS file " + (session_ / "AGENTS.md").string());
}

TEST(StoredRules, AreCurrentWhenTheyBeginWithTheRenderedTemplate) {
    struct Case {
        const char* stored;
        const char* rendered;
        bool current;
    };
    // Line endings are levelled on both sides before the prefix test, and the match has to end at
    // a line end: "allow ab" starts with the letters of "allow a" but is not current. An empty
    // template is a prefix of whatever is stored, while an empty stored file lacks the template's
    // rules.
    const Case cases[] = {
        {"allow a\n", "allow a\n", true},
        {"allow a\r\nallow b\r\n", "allow a\nallow b\n", true},
        {"allow a\nallow b\n", "allow a\r\nallow b\r\n", true},
        {"allow a\nprefix_rule(pattern=[\"git\"])\n", "allow a\n", true},
        {"allow a\nprefix_rule(pattern=[\"git\"])\n", "allow a", true},
        {"anything the agent added\n", "", true},
        {"allow a\n", "allow a\nallow b\n", false},
        {"allow ab\n", "allow a", false},
        {"allow b\nallow a\n", "allow a\n", false},
        {"", "allow a\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stored_rules_current(c.stored, c.rendered), c.current) << c.stored << "|" << c.rendered;
}

class Rules : public AgentHomeTest {
protected:
    // This initialiser runs before SetUp(), so it needs home_ to have its value from the
    // construction of the base class.
    const stdfs::path rules_file_ = home_ / "rules" / "default.rules";
    ErrorOr<void> write() const { return write_session_rules(paths_.rules_template, "/opt/mcp", session_); }
};

TEST_F(Rules, AreRenderedWhenMissing) {
    ASSERT_TRUE(write());
    // Without a template not even the folder for the rules is made.
    EXPECT_FALSE(stdfs::exists(home_ / "rules"));

    write_template("rules/default.rules.file", "allow {path}/vantrel-mcp\nallow {path}/x\n");
    ASSERT_TRUE(write());
    EXPECT_EQ(test_support::read_file(rules_file_), "allow /opt/mcp/vantrel-mcp\nallow /opt/mcp/x\n");
}

TEST_F(Rules, AmendmentsAreKeptAndAChangedTemplateRewritesTheFile) {
    write_template("rules/default.rules.file", "allow {path}/vantrel-mcp\n");
    // The carriage return and the extra rule both pass the prefix test, so the file must come
    // through byte for byte, its line ending included.
    const std::string amended = "allow /opt/mcp/vantrel-mcp\r\nprefix_rule(pattern=[\"npm\", \"test\"])\n";
    write_home_file("rules/default.rules", amended);
    ASSERT_TRUE(write());
    EXPECT_EQ(test_support::read_file(rules_file_), amended);

    // The second template line now meets the npm rule in the stored file, so the prefix no longer
    // matches. The file is replaced as a whole and the amendment goes with it.
    write_template("rules/default.rules.file", "allow {path}/vantrel-mcp\nallow {path}/plandrel-mcp\n");
    ASSERT_TRUE(write());
    EXPECT_EQ(test_support::read_file(rules_file_), "allow /opt/mcp/vantrel-mcp\nallow /opt/mcp/plandrel-mcp\n");
}

TEST_F(Rules, FailuresNameTheFile) {
    write_template("rules/default.rules.file", "allow\n");
    // A directory in place of the file must count as a failed read and not as a missing file.
    stdfs::create_directories(rules_file_);
    const auto unreadable = write();
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().message, "failed to read session rules file " + rules_file_.string());

    stdfs::remove_all(home_ / "rules");
    // With a regular file where the folder belongs, the message names the folder and not the rules
    // file.
    write_home_file("rules", "a file in place of the folder");
    const auto blocked = write();
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().message, "failed to create rules directory " + (home_ / "rules").string());
}

}  // namespace
}  // namespace vantrel::tov
