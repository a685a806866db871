// The session record: which folder a page's origin gets, the workspace below it, and the table
// that links client pages to their session folders.
#include "subsystems/tov/agent/session_record.h"

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "base/scoped_env.h"

namespace vantrel::tov {
namespace {

// A page's origin is turned into a folder name, and the workspace paths are built from that name
// below the data home. AgentSessionDirs then maps client pages to such folders and can be asked
// for a client of a folder. These tests work on strings, paths and in-memory tables, with the data
// home set through the environment.
struct SlugCase {
    std::optional<std::string> server_url;
    std::string slug;
};

// A missing URL prints as "(none)", which sets it apart from the empty one.
void PrintTo(const SlugCase& c, std::ostream* os) { *os << c.server_url.value_or("(none)"); }

class SessionSlug : public ::testing::TestWithParam<SlugCase> {};

TEST_P(SessionSlug, NamesTheFolderAfterTheHost) { EXPECT_EQ(derive_session_slug(GetParam().server_url), GetParam().slug); }

// The host is what follows the first "://", up to the next "/". Each character other than an ASCII
// letter, a digit, "-" or "_" becomes one "_", then underscores at both ends are cut, and an empty
// result becomes "default". So "..host..:80" turns into "__host___80" and then "host___80". The
// two bytes of "é" count as one character, while a stray \xff gives one "_" of its own.
INSTANTIATE_TEST_SUITE_P(
    Origins, SessionSlug,
    ::testing::Values(SlugCase{"http://127.0.0.1:1420", "127_0_0_1_1420"},
                    SlugCase{std::nullopt, "default"},
                    SlugCase{"file://", "default"},
                    SlugCase{"http://___", "default"},
                    SlugCase{"http://_a_b_", "a_b"},
                    SlugCase{"http://..host..:80", "host___80"},
                    SlugCase{"https://caf\xc3\xa9.example", "caf__example"},
                    SlugCase{"https://\xe6\x97\xa5x", "x"},
                    SlugCase{"https://a\xffz", "a_z"},
                    SlugCase{"http://host/path/more", "host"},
                    SlugCase{"host:8080/x", "host_8080"},
                    SlugCase{"null", "null"},
                    SlugCase{"a://b://c", "b"},
                    SlugCase{"https://Host-Name_1", "Host-Name_1"},
                    SlugCase{"", "default"}));

TEST(SessionWorkspace, LiesBelowTheDataHomeAndKeepsTheAgentHomeInside) {
    // The paths are derived from this variable, so it has to be set before the workspace is built.
    test_support::ScopedEnv data("XDG_DATA_HOME", "/srv/data");
    const auto workspace = AgentSessionWorkspace::for_server_url("http://127.0.0.1:1420");
    const std::filesystem::path session = "/srv/data/Vantrel/ai/127_0_0_1_1420";
    EXPECT_EQ(workspace.session_folder, session);
    EXPECT_EQ(workspace.agent_home, session / ".codex");
    EXPECT_EQ(workspace.config_file, session / ".codex" / "config.toml");
    EXPECT_EQ(workspace.history_folder, session / ".codex" / "history");
    EXPECT_EQ(workspace.artifacts_folder, session / ".codex" / "artifacts");
    // Downloads lies beside the "ai" folder, outside any one session.
    EXPECT_EQ(vantrel_data_folder() / "Downloads", "/srv/data/Vantrel/Downloads");
}

TEST(AgentSessionDirs, TwoPagesOfOneOriginShareTheFolderAndLeaveOneByOne) {
    AgentSessionDirs dirs;
    const std::filesystem::path folder = "/d/Vantrel/ai/host";
    dirs.set("a", folder);
    dirs.set("b", "/d/Vantrel/ai/host/");  // the same folder, written with a trailing separator
    EXPECT_EQ(dirs.size(), 2u);
    // While two pages share the folder either may be the answer, so only its presence is checked.
    // Once "a" has left, it has to be "b".
    EXPECT_TRUE(dirs.client_of(folder).has_value());
    EXPECT_FALSE(dirs.client_of("/d/Vantrel/ai/other"));

    dirs.remove("a");
    EXPECT_EQ(dirs.client_of(folder), "b");
    // A client has one folder at a time, so setting a new one also takes it away from the old.
    dirs.set("b", "/d/Vantrel/ai/other");  // overwritten
    EXPECT_FALSE(dirs.client_of(folder));
    EXPECT_EQ(dirs.client_of("/d/Vantrel/ai/other"), "b");
    dirs.remove("b");
    dirs.remove("b");  // a missing entry is no error
    EXPECT_EQ(dirs.size(), 0u);
}

TEST(AgentSession, RequestIdsStartAfterTheStartUpExchange) {
    AgentSession session;
    // The start-up exchange uses the ids 1 to 5 ("account/read" is 5).
    EXPECT_EQ(session.take_request_id(), 6u);
    // Taking an id moves the counter on, so two requests in a row do not share one.
    EXPECT_EQ(session.take_request_id(), 7u);
    EXPECT_FALSE(session.process.has_value());
}

}  // namespace
}  // namespace vantrel::tov
