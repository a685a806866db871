// Finding and starting the client window program: the roots, the candidates in order, the
// real start through the spawn module (a fake client records its command line), and the
// whole way from a link to a started client on the runtime's blocking pool.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/scoped_env.h"
#include "deep_link/client_launch.h"
#include "deep_link/deep_link_handler.h"
#include "lib/temp_home.h"
#include "runtime/runtime.h"
#include "support/file_contents.h"
#include "support/event_wait.h"

namespace vantrel::deep_link {
namespace {

using namespace std::chrono_literals;
using test_support::ScopedEnv;
using vantrel::testing::TempDir;
using test_support::TempHome;

// The build has to define this macro as the path of the fake client. Tests start copies of it, so
// they can rename a copy or change its permissions without touching the original.
const std::filesystem::path kFakeClient = VANTREL_FAKE_VANTREL_CLIENT;

// The command line the fake client recorded, argv[0] first; nothing if it did not run in time.
std::optional<std::vector<std::string>> recorded_argv(const std::filesystem::path& log) {
    // The client is a separate process that the test has no handle on, so its log file is the only
    // sign that it ran. The file is polled every 5 ms until the limit.
    const auto deadline = std::chrono::steady_clock::now() + test_support::kEventLimit;
    while (!std::filesystem::exists(log)) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
    const std::string bytes = test_support::read_file(log);
    std::vector<std::string> argv;
    std::size_t start = 0;
    // Each argument ends in a zero byte. For "-s\0x\0" the ends are at 2 and 4, which gives "-s"
    // and "x"; an empty argument is kept as an empty string, and bytes after the last zero are
    // dropped.
    for (std::size_t end = bytes.find('\0'); end != std::string::npos; end = bytes.find('\0', start)) {
        argv.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return argv;
}

// The fixed place of the client below any root, shared by the installing helpers and the checks.
std::filesystem::path client_folder(const std::filesystem::path& root) {
    return root / "dev.vantrel.platform" / "bin";
}

// copy_file() throws if the target exists, so a name can be installed only once in a root.
std::filesystem::path install_client(const std::filesystem::path& root, const std::string& name) {
    const auto target = client_folder(root) / name;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(kFakeClient, target);
    return target;
}

std::vector<std::string> expected_argv(const std::filesystem::path& program, const std::string& server,
                                       const std::string& title) {
    // The version is written out here, so these tests fail when the launched version changes and
    // this line does not.
    return {program.string(), "-s", server, "-t", title, "-r", "1.0.4", "-m"};
}

// The members depend on their order: the log path, the variable and the roots are all made from
// `dir`, which is therefore built first and removed last.
class ClientLaunch : public ::testing::Test {
protected:
    TempDir dir{"client-launch"};
    std::filesystem::path log = dir.path() / "argv";
    // Set in the test's own environment, from which the started client inherits it; the fake
    // client writes its arguments to this path.
    ScopedEnv log_env{"FAKE_VANTREL_CLIENT_LOG", log.string()};
    // Only paths, in search order: 0 is the system's root and 1 the user's. Neither folder exists
    // until a test installs something there.
    std::vector<std::filesystem::path> roots{dir.path() / "system", dir.path() / "user"};
};

TEST_F(ClientLaunch, StartsTheClientWithServerTitleVersionAndMaximise) {
    // Only the second root is filled, so the search also has to get past a root that does not
    // exist.
    const auto client = install_client(roots[1], "vantrel-client");
    // The '?', the '$' and the spaces must arrive unchanged, each value as one argument, as they
    // would not if a shell read the command line.
    ASSERT_TRUE(launch_platform_client_from(roots, {"https://x.test/app?a=1", "Mon titre $ 2"}));
    EXPECT_EQ(recorded_argv(log), expected_argv(client, "https://x.test/app?a=1", "Mon titre $ 2"));
}

// The numbers are indexes into the fixture's `roots`.
struct SearchCase {
    std::string name;
    std::vector<std::pair<int, std::string>> files;    // (root, name) of installed clients
    std::vector<std::pair<int, std::string>> folders;  // (root, name) of folders in candidates' places
    std::pair<int, std::string> chosen;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the case.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

// Built on the launch fixture, so each case searches its own empty pair of roots.
class ClientSearch : public ClientLaunch, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(ClientSearch, TakesTheFirstRegularFileRootByRoot) {
    for (const auto& [root, name] : GetParam().files) install_client(roots[root], name);
    // A folder with a candidate's name exists but is no regular file, so a search that only asked
    // whether the path exists would stop at it.
    for (const auto& [root, name] : GetParam().folders) std::filesystem::create_directories(client_folder(roots[root]) / name);
    const auto found = find_platform_client(roots);
    ASSERT_TRUE(found) << found.error().message;
    const auto& [root, name] = GetParam().chosen;
    // The search gives the canonical path, so the expected one has to be resolved in the same way.
    EXPECT_EQ(*found, std::filesystem::canonical(client_folder(roots[root]) / name));
}

// The root counts before the name: "triple_name" expects the longer name in root 0 to win over the
// plain name in root 1. Within one root the plain name comes first.
INSTANTIATE_TEST_SUITE_P(
    Installs, ClientSearch,
    ::testing::Values(
        SearchCase{"system_root_first", {{0, "vantrel-client"}, {1, "vantrel-client"}}, {}, {0, "vantrel-client"}},
        SearchCase{"plain_name_before_triple",
                   {{0, "vantrel-client-x86_64-unknown-linux-gnu"}, {0, "vantrel-client"}},
                   {},
                   {0, "vantrel-client"}},
        SearchCase{"triple_name", {{0, "vantrel-client-x86_64-unknown-linux-gnu"}, {1, "vantrel-client"}}, {},
                   {0, "vantrel-client-x86_64-unknown-linux-gnu"}},
        SearchCase{"folder_passed_over",
                   {{0, "vantrel-client-x86_64-unknown-linux-gnu"}},
                   {{0, "vantrel-client"}},
                   {0, "vantrel-client-x86_64-unknown-linux-gnu"}},
        SearchCase{"user_root_when_system_has_none", {{1, "vantrel-client-x86_64-unknown-linux-gnu"}},
                   {{0, "vantrel-client"}, {0, "vantrel-client-x86_64-unknown-linux-gnu"}},
                   {1, "vantrel-client-x86_64-unknown-linux-gnu"}}));

TEST_F(ClientLaunch, ALinkToARegularFileStartsTheLinksTarget) {
    const auto target = install_client(dir.path() / "elsewhere", "real-client");
    std::filesystem::create_directories(client_folder(roots[0]));
    std::filesystem::create_symlink(target, client_folder(roots[0]) / "vantrel-client");
    // A dangling link is no regular file: passed over like a missing one.
    std::filesystem::create_directories(client_folder(dir.path() / "dangling"));
    // This root is searched first, so the launch succeeds only if the broken link is skipped
    // rather than treated as an error.
    std::filesystem::create_symlink(dir.path() / "nothing", client_folder(dir.path() / "dangling") / "vantrel-client");
    const std::vector<std::filesystem::path> with_dangling{dir.path() / "dangling", roots[0]};

    // The link is resolved before the start: argv[0] is the path of "real-client", a name that the
    // search itself would not find.
    ASSERT_TRUE(launch_platform_client_from(with_dangling, {"http://H.test", "T"}));
    // The server goes in the one form that the client loads.
    EXPECT_EQ(recorded_argv(log), expected_argv(std::filesystem::canonical(target), "http://h.test/", "T"));
}

TEST_F(ClientLaunch, FailsWithTheTextOfWhatWentWrong) {
    {
        const auto launched = launch_platform_client_from(roots, {"https://x.test", "T"});
        ASSERT_FALSE(launched);
        EXPECT_EQ(launched.error().message, "the Platform application client executable is not installed");
    }
    {
        const auto client = install_client(roots[0], "vantrel-client");
        // Without execute permission the file is still a regular file, so the search finds it and
        // the failure comes from the start, with the system's error 13 in the message.
        std::filesystem::permissions(client, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        const auto launched = launch_platform_client_from(roots, {"https://x.test", "T"});
        ASSERT_FALSE(launched);
        EXPECT_EQ(launched.error().message, "could not start " + client.string() + ": Permission denied (os error 13)");
    }
    {
        // Refused before anything is looked up or started.
        const auto launched = launch_platform_client_from(roots, {"--version", "T"});
        ASSERT_FALSE(launched);
        EXPECT_EQ(launched.error().message, "refusing a client argument that starts with '-': --version");
    }
    // Covers all three attempts: none of them ran the client.
    EXPECT_FALSE(std::filesystem::exists(log));
}

// From the link to the started client: the launch runs on the runtime's blocking pool and
// finds the client in the user's root.
TEST(DeepLinkToClient, StartsTheInstalledClientOffTheCallersThread) {
    const TempHome home;
    const auto log = home.root() / "argv";
    const ScopedEnv log_env("FAKE_VANTREL_CLIENT_LOG", log.string());
    // No roots are passed to the launch below, so it has to find this folder by itself from the
    // temporary home.
    const auto client = install_client(home.data() / "Vantrel" / "applications", "vantrel-client");
    rt::Runtime runtime(1, 1);
    int focused = 0;
    // The third action, for login lines, is left out because this link is no login callback.
    const DeepLinkActions actions{[&] { ++focused; },
                                  [&](PlatformClientLaunch launch) {
                                      submit_platform_client_launch(runtime, std::move(launch));
                                  }};

    on_deep_link_event(R"(["vantrel://aHR0cHM6Ly94LnRlc3QkTW9uIHRpdHJl/"])", actions);

    // Read without waiting, so the focus must have happened before the call returned. The launch
    // goes to another thread, and recorded_argv() waits for its result.
    EXPECT_EQ(focused, 1);
    EXPECT_EQ(recorded_argv(log), expected_argv(std::filesystem::canonical(client), "https://x.test/", "Mon titre"));
}

}  // namespace
}  // namespace vantrel::deep_link
