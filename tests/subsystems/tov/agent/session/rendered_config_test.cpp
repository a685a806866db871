// The agent configuration rendered from its template: the placeholders, the MCP programs it
// names, this session's client id, and how the stored file absorbs it on every run.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "subsystems/tov/agent/session/agent_home_support.h"
#include "subsystems/tov/agent/session/config_file.h"
#include "subsystems/tov/agent/session/rendered_config.h"
#include "subsystems/tov/agent/session/session_folder_support.h"

namespace vantrel::tov {
namespace {

namespace stdfs = std::filesystem;
using testing::AgentHomeTest;
using testing::parse_json;

// The environment value of plandrel is plain text without a placeholder, which lets a test see
// whether an edited value in the stored file outlives the one offered here.
constexpr std::string_view kTemplate = R"([mcp_servers.vantrel_mcp]
command = "{path}/{vantrel-mcp}"
args = ["--server", "{server_url}"]

[mcp_servers.vantrel_mcp.env]
SERVER_COOKIE = "{server_cookie}"

[mcp_servers.plandrel]
command = "{path}/{plandrel_command}"

[mcp_servers.plandrel.env]
PLANDREL_API_URL = "https://plans.example"
)";

TEST(ConfigTemplate, PlaceholdersAreReplacedInOrder) {
    // The programs lie in /usr/bin and the MCP folder is /opt/mcp, so each result shows whether a
    // whole program path or only the folder was put in.
    const ConfigPlaceholders values{.mcp_dir = "/opt/mcp",
                                    .mcp_command = "/usr/bin/vantrel-mcp",
                                    .plandrel_command = "/usr/bin/plandrel-mcp",
                                    .server_url = "https://host",
                                    .cookie = "sys_sesid=1"};
    struct Case {
        const char* text;
        const char* rendered;
    };
    // The longer forms have to be replaced before {path} alone. Once {path} had become /opt/mcp,
    // the text with both placeholders could no longer be found and the program would be sought in
    // the wrong folder. A placeholder that is not known stays in the text.
    const Case cases[] = {
        // The folder-plus-name forms become the whole program paths.
        {R"(command = "{path}/{vantrel-mcp}")", R"(command = "/usr/bin/vantrel-mcp")"},
        {"{path}/{plandrel_command}", "/usr/bin/plandrel-mcp"},
        // A vantrel-mcp named otherwise stays in the MCP folder.
        {"cmd = \"{path}/{vantrel-mcp}\"", "cmd = \"/opt/mcp/vantrel-mcp\""},
        {"{mcp_command} {plandrel_command} {path} {path}", "/usr/bin/vantrel-mcp /usr/bin/plandrel-mcp /opt/mcp /opt/mcp"},
        {"{server_url}|{server_cookie}", "https://host|sys_sesid=1"},
        {"{unknown}", "{unknown}"},
    };
    for (const auto& c : cases) EXPECT_EQ(render_config_template(c.text, values), c.rendered) << c.text;

    // Values that were not set are empty, and their placeholders vanish instead of staying in the
    // text.
    EXPECT_EQ(render_config_template("[{server_url}][{server_cookie}]", {.mcp_dir = "/m"}), "[][]");
}

TEST(ConfigTemplate, ServerTextsAreEscapedForBasicStringsAndPathsAreNot) {
    // Only the quote, the backslash, the tab and the two line end characters are escaped. The
    // control character passes through raw; in the literal its hex escape ends before the g, which
    // is no hex digit.
    EXPECT_EQ(escape_toml_basic_string("a\"b\\c\td\ne\rf\x01g"), "a\\\"b\\\\c\\td\\ne\\rf\x01g");
    // The Windows long path prefix is dropped and backslashes become slashes, which a TOML basic
    // string takes without escaping.
    EXPECT_EQ(forward_slash_path_text("\\\\?\\C:\\mcp\\bin"), "C:/mcp/bin");
    // A quote in a path stays as it is. The byte FF cannot occur in UTF-8 and is replaced by
    // U+FFFD, the three bytes EF BF BD.
    EXPECT_EQ(forward_slash_path_text("/opt/m\"cp/\xFF"), "/opt/m\"cp/\xEF\xBF\xBD");
    EXPECT_EQ(render_config_template("u = \"{server_url}\"", {.server_url = "x\"\\\n"}), "u = \"x\\\"\\\\\\n\"");
}

TEST(ConfigClientUuid, IsSetWhereTheTablesAllowIt) {
    struct Case {
        const char* config;
        const char* expected;
    };
    // Missing tables are created and an old id is replaced, but a value of another type on the
    // way, such as a string for env or an array for mcp_servers, leaves the whole configuration as
    // it was.
    const Case cases[] = {
        {R"({})", R"({"mcp_servers":{"vantrel_mcp":{"env":{"CLIENT_UUID":"u"}}}})"},
        {R"({"mcp_servers":{"vantrel_mcp":{"env":{"CLIENT_UUID":"old","A":"1"}}}})",
         R"({"mcp_servers":{"vantrel_mcp":{"env":{"A":"1","CLIENT_UUID":"u"}}}})"},
        {R"({"mcp_servers":{"vantrel_mcp":{"env":"x"}}})", R"({"mcp_servers":{"vantrel_mcp":{"env":"x"}}})"},
        {R"({"mcp_servers":[1]})", R"({"mcp_servers":[1]})"},
        {R"([1])", R"([1])"},
    };
    for (const auto& c : cases) {
        json::Value config = parse_json(c.config);
        session_config_set_client_uuid(config, "u");
        EXPECT_EQ(config, parse_json(c.expected)) << c.config;
    }
    // Without an id not even the empty tables are added.
    json::Value untouched = parse_json(R"({})");
    session_config_set_client_uuid(untouched, std::nullopt);
    EXPECT_EQ(untouched, parse_json(R"({})"));
}

// Renders kTemplate into the stored configuration of a session. A test changes the paths, the
// context or the stored file, calls write(), and compares the parsed result from stored(), so the
// layout of the TOML text plays no part.
class RenderedConfig : public AgentHomeTest {
protected:
    void SetUp() override {
        AgentHomeTest::SetUp();
        write_template("config.toml.file", kTemplate);
        stdfs::create_directories(paths_.mcp_dir);
        // An empty file is enough, since rendering needs the path of the program and not its
        // content.
        test_support::write_file(paths_.mcp_bin, "");
        // The quote in the cookie sends every rendering through the escaping; put in raw, it would
        // end the TOML string early.
        context_ = {.server_url = "https://host.example", .cookie = "sys_sesid=a\"b", .client_uuid = "uuid-1"};
    }
    // The path returned is the MCP folder that the rendering used, not the place of the written
    // file.
    ErrorOr<stdfs::path> write() const { return write_rendered_config(paths_, session_, context_); }
    // A configuration that cannot be read marks the test as failed and gives a null value, so the
    // caller never touches an absent result.
    [[nodiscard]] json::Value stored() const {
        auto config = read_session_config(session_);
        EXPECT_TRUE(config) << config.error().message;
        return config ? *config : json::Value();
    }
    // Temporary folders may themselves be reached through a link, so expected paths are resolved
    // too. The call throws once the folder is gone.
    [[nodiscard]] std::string mcp() const { return stdfs::canonical(paths_.mcp_dir).string(); }
};

TEST_F(RenderedConfig, NamesTheMcpProgramsTheServerAndTheClient) {
    const auto written = write();
    ASSERT_TRUE(written) << written.error().chain();
    EXPECT_EQ(*written, stdfs::canonical(paths_.mcp_dir));
    // The folder is spliced into the JSON text unescaped, which holds as long as the temporary
    // path has no quote or backslash.
    EXPECT_EQ(stored(), parse_json(R"({"mcp_servers":{
        "plandrel":{"command":")" + mcp() + R"(/plandrel-mcp","env":{"PLANDREL_API_URL":"https://plans.example"}},
        "vantrel_mcp":{"args":["--server","https://host.example"],"command":")" + mcp() + R"(/vantrel-mcp",
                       "env":{"CLIENT_UUID":"uuid-1","SERVER_COOKIE":"sys_sesid=a\"b"}}}})"));
}

TEST_F(RenderedConfig, McpPathsAreCanonicalWhenTheyExistAndAsConfiguredWhenNot) {
    const stdfs::path real = temp_ / "real-mcp";
    stdfs::rename(paths_.mcp_dir, real);
    // The configured path is now a link to a folder of another name, so the canonical path and the
    // configured one differ visibly.
    stdfs::create_directory_symlink(real, paths_.mcp_dir);
    ASSERT_TRUE(write());
    const auto linked = stored();
    EXPECT_EQ(linked["mcp_servers"]["vantrel_mcp"]["command"], (stdfs::canonical(real) / "vantrel-mcp").string());

    // This removes the link and not the folder behind it. The configured path can then no longer
    // be resolved and is used as it stands, without an error.
    stdfs::remove(paths_.mcp_dir);
    // The agent home goes as well, so this write also has to create the folder for the
    // configuration.
    stdfs::remove_all(home_);
    const auto missing = write();
    ASSERT_TRUE(missing) << missing.error().chain();
    EXPECT_EQ(*missing, paths_.mcp_dir);
    EXPECT_EQ(stored()["mcp_servers"]["vantrel_mcp"]["command"], paths_.mcp_bin.string());
}

TEST_F(RenderedConfig, PlandrelIsLookedForBesideTheVantrelProgram) {
    // Reads the stored file anew on each call, so it shows the state after the latest write().
    const auto plandrel = [&] { return stored()["mcp_servers"]["plandrel"]["command"].get<std::string>(); };
    // Neither name exists yet, and the plain one is the fallback.
    ASSERT_TRUE(write());
    EXPECT_EQ(plandrel(), mcp() + "/plandrel-mcp");

    test_support::write_file(paths_.mcp_dir / "plandrel-mcp-x86_64-unknown-linux-gnu", "");
    ASSERT_TRUE(write());
    EXPECT_EQ(plandrel(), mcp() + "/plandrel-mcp-x86_64-unknown-linux-gnu");

    // Both names exist now, and the plain one wins over the one with the platform suffix.
    test_support::write_file(paths_.mcp_dir / "plandrel-mcp", "");
    ASSERT_TRUE(write());
    EXPECT_EQ(plandrel(), mcp() + "/plandrel-mcp");

    // A vantrel-mcp outside the MCP folder takes plandrel from its own folder.
    const stdfs::path other = temp_ / "other";
    stdfs::create_directories(other);
    test_support::write_file(other / "vantrel-mcp", "");
    // Only the program moves; the MCP folder still holds both plandrel files. The result must name
    // the new folder all the same, though no plandrel exists there.
    paths_.mcp_bin = other / "vantrel-mcp";
    ASSERT_TRUE(write());
    EXPECT_EQ(plandrel(), stdfs::canonical(other).string() + "/plandrel-mcp");
}

TEST_F(RenderedConfig, TheStoredFileKeepsItsOwnMembersAndFollowsTheTemplateForTheMcpEntries) {
    write_home_file("config.toml", R"(model = "mine"

[mcp_servers.vantrel_mcp]
command = "/old/vantrel-mcp"
startup_timeout_sec = 30

[mcp_servers.vantrel_mcp.env]
CLIENT_UUID = "uuid-old"

[mcp_servers.plandrel]
command = "/old/plandrel"

[mcp_servers.plandrel.env]
PLANDREL_API_URL = "https://edited.example"

[mcp_servers.other]
command = "other"
)");
    ASSERT_TRUE(write());
    // The entries are merged member by member: the commands and the client id take the rendered
    // values, while the model, the other server and startup_timeout_sec, which the template does
    // not mention, stay.
    const json::Value config = stored();
    EXPECT_EQ(config["model"], "mine");
    EXPECT_EQ(config["mcp_servers"]["other"], parse_json(R"({"command":"other"})"));
    const json::Value& vantrel = config["mcp_servers"]["vantrel_mcp"];
    EXPECT_EQ(vantrel["command"], mcp() + "/vantrel-mcp");
    EXPECT_EQ(vantrel["startup_timeout_sec"], 30);
    EXPECT_EQ(vantrel["env"]["CLIENT_UUID"], "uuid-1");
    const json::Value& plandrel = config["mcp_servers"]["plandrel"];
    EXPECT_EQ(plandrel["command"], mcp() + "/plandrel-mcp");
    // Here the stored value wins although the template sets one too, so a URL edited by hand
    // survives the next run.
    EXPECT_EQ(plandrel["env"]["PLANDREL_API_URL"], "https://edited.example");

    // Without a client id the stored one stays.
    context_.client_uuid.reset();
    // The id that stays is the one from the write above, which had already replaced uuid-old.
    ASSERT_TRUE(write());
    EXPECT_EQ(stored()["mcp_servers"]["vantrel_mcp"]["env"]["CLIENT_UUID"], "uuid-1");
}

TEST_F(RenderedConfig, FailuresNameTheTemplateOrTheStoredFile) {
    write_template("config.toml.file", "a = \"{server_url}\"\n");
    // The control character is not escaped, and TOML allows none in a basic string, so the
    // rendered text fails to parse although the template itself is sound.
    context_.server_url = "line\x01";
    const auto invalid = write();
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error().message,
              "failed to parse rendered session config template " + paths_.config_template.string() + " as TOML");

    stdfs::remove(paths_.config_template);
    const auto missing = write();
    ASSERT_FALSE(missing);
    // chain() adds the cause to the message, here the system's text for a missing file.
    EXPECT_EQ(missing.error().chain(), "failed to read config template " + paths_.config_template.string() +
                                           ": No such file or directory (os error 2)");

    write_template("config.toml.file", kTemplate);
    context_.server_url = "https://host.example";
    // The file is valid TOML, so it is read without complaint; the failure comes from the merge,
    // which needs a table under this name. Template and URL were made valid again first, or their
    // errors would come instead.
    write_home_file("config.toml", "mcp_servers = 1\n");
    const auto servers = write();
    ASSERT_FALSE(servers);
    EXPECT_EQ(servers.error().message, "mcp_servers config was not a TOML object");
}

}  // namespace
}  // namespace vantrel::tov
