// Starting children: streams, exit statuses, start failures, arguments, working
// folder, environment and PATH lookup.
#include "runtime/spawn/spawn.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "runtime/spawn/process_test_support.h"
#include "support/temp_dir.h"

namespace vantrel::process {
namespace {

using testing::read_all;
using testing::shell;
using vantrel::testing::TempDir;

TEST(Spawn, PipesAllThreeStreamsThroughCat) {
    SpawnSpec what{.program = "/bin/cat", .in = Stdio::pipe, .out = Stdio::pipe, .err = Stdio::pipe};
    auto child = spawn(what);
    ASSERT_TRUE(child) << child.error().message;
    // Taking a stream moves its ownership out of the Child, so the test decides when each end
    // closes.
    UniqueFd in = child->take_stdin();
    UniqueFd out = child->take_stdout();
    UniqueFd err = child->take_stderr();
    ASSERT_TRUE(in && out && err);
    EXPECT_FALSE(child->take_stdout()) << "a stream is handed out once";

    const std::string text = "hello\r\nworld";
    // These 12 bytes fit into an empty pipe, so one write takes them all even if cat has not
    // started reading.
    ASSERT_EQ(::write(in.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // cat copies until its input ends. With this end still open it would keep waiting, and
    // read_all below would never see the end of its output.
    in.reset();
    // A pipe changes no bytes, unlike a terminal, so the carriage return and newline come back as
    // they went in.
    EXPECT_EQ(read_all(out.get()), text);
    EXPECT_EQ(read_all(err.get()), "");

    auto status = child->wait();
    ASSERT_TRUE(status) << status.error().message;
    EXPECT_TRUE(status->success());
    EXPECT_EQ(status->describe(), "exit status: 0");
}

TEST(Spawn, UnpipedStreamsAreNotHandedOut) {
    auto child = spawn(SpawnSpec{.program = "/bin/true"});
    ASSERT_TRUE(child);
    // Each stream left at its default gives an empty descriptor rather than an error.
    EXPECT_FALSE(child->take_stdin());
    EXPECT_FALSE(child->take_stdout());
    EXPECT_FALSE(child->take_stderr());
    EXPECT_TRUE(child->wait());
}

// One way for a shell script to end, the status it must give and the wording of that status.
struct EndCase {
    const char* script;
    ExitStatus expected;
    const char* text;
};

// googletest finds this overload by argument lookup and names a failing case by its script instead
// of dumping the bytes of the struct.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.script; }

class SpawnEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(SpawnEnd, ReportsHowTheChildEnded) {
    auto child = spawn(shell(GetParam().script));
    ASSERT_TRUE(child) << child.error().message;
    auto status = child->wait();
    ASSERT_TRUE(status) << status.error().message;
    EXPECT_EQ(*status, GetParam().expected);
    EXPECT_EQ(status->describe(), GetParam().text);
    // Only exit code 0 counts as success, so the script exit 3 must give false although the child
    // ran and ended normally.
    EXPECT_EQ(status->success(), GetParam().expected.code == 0);
}

// In the kill scripts $$ is the shell's own pid, so the direct child dies of the signal.
// Signalling some other process would leave the shell to report an ordinary exit code.
INSTANTIATE_TEST_SUITE_P(
    Statuses, SpawnEnd,
    ::testing::Values(EndCase{"exit 0", {.code = 0}, "exit status: 0"},
                      EndCase{"exit 3", {.code = 3}, "exit status: 3"},
                      EndCase{"kill -9 $$", {.signal = 9}, "signal: 9 (SIGKILL)"},
                      EndCase{"kill -TERM $$", {.signal = 15}, "signal: 15 (SIGTERM)"}));

TEST(Spawn, KillEndsARunningChild) {
    auto child = spawn(SpawnSpec{.program = "/bin/cat", .in = Stdio::pipe});
    ASSERT_TRUE(child);
    // cat waits on a pipe that stays open, so it cannot end by itself and the status below must
    // come from this signal.
    ASSERT_TRUE(child->kill(SIGTERM));
    auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->describe(), "signal: 15 (SIGTERM)");
}

TEST(Spawn, PassesArgumentsVerbatim) {
    // printf repeats its format for each argument, so the brackets show where every argument
    // begins and ends. In sh -c the first argument after the script becomes $0.
    SpawnSpec what = shell(R"(printf '[%s]' "$0" "$@")");
    // Each text would change if a shell parsed it again: the space would split, the empty one
    // vanish, the star and $HOME expand. Six arguments must give six bracket pairs.
    what.args.insert(what.args.end(), {"zero", "a b", "", "*", "$HOME", "-n"});
    what.out = Stdio::pipe;
    auto child = spawn(what);
    ASSERT_TRUE(child);
    EXPECT_EQ(read_all(child->take_stdout().get()), "[zero][a b][][*][$HOME][-n]");
    EXPECT_TRUE(child->wait());
}

// Start failures come back from spawn itself, as the OS error of exec or chdir.
class SpawnFailure : public ::testing::Test {
protected:
    // googletest builds the fixture anew for each test, so every test has a folder of its own.
    TempDir dir{"vantrel-process"};
};

TEST_F(SpawnFailure, ReportsTheOsErrorOfTheFailedStart) {
    // Written without execute permission, this file serves twice: as a program that may not run
    // and as a working folder that is not a folder.
    dir.write("not-executable", "#!/bin/sh\nexit 0\n");
    const std::string path_of_dir = dir.path().string();
    struct Case {
        const char* name;
        SpawnSpec what;
        const char* error;
    };
    // In the PATH case with two folders, the first lookup finds nothing and the second finds a
    // file that may not run. The later refusal must be reported, not the earlier missing folder.
    // Executing a folder is refused with the same error as a file without execute permission.
    const std::vector<Case> cases = {
        {"missing absolute program", {.program = "/nonexistent/vantrel-no-such-program"},
         "No such file or directory (os error 2)"},
        {"missing program on PATH", {.program = "vantrel-no-such-program-on-path"},
         "No such file or directory (os error 2)"},
        {"not executable", {.program = (dir.path() / "not-executable").string()}, "Permission denied (os error 13)"},
        {"not executable on PATH", {.program = "not-executable", .env_set = {{"PATH", "/nonexistent:" + path_of_dir}}},
         "Permission denied (os error 13)"},
        {"a folder", {.program = path_of_dir}, "Permission denied (os error 13)"},
        {"missing working folder", {.program = "/bin/true", .cwd = dir.path() / "missing"},
         "No such file or directory (os error 2)"},
        {"working folder is a file", {.program = "/bin/true", .cwd = dir.path() / "not-executable"},
         "Not a directory (os error 20)"},
    };
    // A child with a parent-death signal starts another way (fork and exec); it fails alike.
    for (const int death_signal : {0, SIGKILL}) {
        // The case is copied because the death signal is written into its spec, while the table
        // has to serve both rounds unchanged.
        for (auto c : cases) {
            SCOPED_TRACE(fmt::format("{}, parent-death signal {}", c.name, death_signal));
            c.what.parent_death_signal = death_signal;
            auto child = spawn(c.what);
            ASSERT_FALSE(child);
            EXPECT_EQ(child.error().message, c.error);
        }
    }
}

TEST_F(SpawnFailure, RefusesTextsThatCannotReachTheChild) {
    using namespace std::string_literals;
    // Arguments and environment reach a program as C strings, so this three-byte text would arrive
    // as just "a". The s suffix keeps the zero byte in the string.
    EXPECT_FALSE(spawn(SpawnSpec{.program = "/bin/true", .args = {"a\0b"s}}));
    // An environment entry is name=value split at the first equals sign, so this one would arrive
    // as A with the value B=1.
    EXPECT_FALSE(spawn(SpawnSpec{.program = "/bin/true", .env_set = {{"A=B", "1"}}}));
    EXPECT_FALSE(spawn(SpawnSpec{.program = "/bin/true", .env_set = {{"", "1"}}}));
    // A zero byte is refused even at the very end of a value, where cutting it off would lose
    // nothing visible.
    EXPECT_FALSE(spawn(SpawnSpec{.program = "/bin/true", .env_set = {{"A", "1\0"s}}}));
}

TEST(Spawn, RunsInTheGivenWorkingFolder) {
    TempDir dir{"vantrel-process"};
    auto child = spawn(SpawnSpec{.program = "/bin/pwd", .args = {"-P"}, .cwd = dir.path(), .out = Stdio::pipe});
    ASSERT_TRUE(child) << child.error().message;
    // pwd -P prints the path with symbolic links resolved, so the expected path is made canonical
    // too. The temporary folder may itself lie behind a link.
    EXPECT_EQ(read_all(child->take_stdout().get()), std::filesystem::canonical(dir.path()).string() + "\n");
    EXPECT_TRUE(child->wait());
}

TEST(Spawn, LooksUpTheProgramOnTheChildsPath) {
    TempDir dir{"vantrel-process"};
    dir.write("vantrel-greeter", "#!/bin/sh\necho hello from \"$1\"\n", std::filesystem::perms::owner_all);
    // The empty entry between the two colons means the current folder. The lookup has to go past
    // it and the missing folder to reach the script, where the first argument arrives as $1.
    auto child = spawn(SpawnSpec{.program = "vantrel-greeter",
                                 .args = {"path"},
                                 .env_set = {{"PATH", "/nonexistent::" + dir.path().string()}},
                                 .out = Stdio::pipe});
    ASSERT_TRUE(child) << child.error().message;
    EXPECT_EQ(read_all(child->take_stdout().get()), "hello from path\n");
    EXPECT_TRUE(child->wait());
}

// The execvp rules hold whether the lookup runs on our own PATH or on the one the child
// gets: a missing folder or a file that cannot run moves it on to the next folder, and
// "permission denied" is the error when nothing else was found.
TEST(Spawn, LooksUpThePathByTheExecvpRulesOnEitherPath) {
    TempDir dir{"vantrel-process"};
    dir.write("denied/vantrel-greeter", "#!/bin/sh\necho denied\n");
    dir.write("allowed/vantrel-greeter", "#!/bin/sh\necho hello\n", std::filesystem::perms::owner_all);
    const std::string denied = (dir / "denied").string();
    // The folder with the unrunnable file comes before the one with the good file, so success
    // proves that a refusal does not stop the search.
    const std::string found_path = "/nonexistent:" + denied + ":" + (dir / "allowed").string();
    const std::string denied_path = "/nonexistent:" + denied;
    struct Case {
        const char* name;
        std::string path;
        bool ours;
        const char* outcome;  // the child's output, or the start's error
    };
    const std::vector<Case> cases = {
        {"found on our PATH", found_path, true, "hello\n"},
        {"found on the child's PATH", found_path, false, "hello\n"},
        {"denied on our PATH", denied_path, true, "Permission denied (os error 13)"},
        {"denied on the child's PATH", denied_path, false, "Permission denied (os error 13)"},
    };
    const char* ours = ::getenv("PATH");
    // The value is copied because setenv and unsetenv may invalidate the pointer that getenv
    // returned. An unset PATH is remembered as such, apart from an empty one.
    const std::optional<std::string> saved = ours ? std::optional<std::string>(ours) : std::nullopt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpawnSpec what{.program = "vantrel-greeter", .out = Stdio::pipe};
        // Either our own PATH is changed and the spec left without one, or the spec carries it and
        // ours stays as it was. The same folders must give the same outcome both ways.
        if (c.ours) {
            ::setenv("PATH", c.path.c_str(), 1);
        } else {
            what.env_set = {{"PATH", c.path}};
        }
        auto child = spawn(what);
        // PATH is put back before anything is checked, so a failed expectation or the continue
        // below cannot leak it into later cases. By now spawn has returned, so the lookup is over.
        if (saved) {
            ::setenv("PATH", saved->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
        if (!child) {
            EXPECT_EQ(child.error().message, c.outcome);
            continue;
        }
        EXPECT_EQ(read_all(child->take_stdout().get()), c.outcome);
        EXPECT_TRUE(child->wait());
    }
}

// The environment the child sees, as /usr/bin/env prints it.
class SpawnEnvironment : public ::testing::Test {
protected:
    // A variable known to be in our environment, so inheriting, overriding and removing can each
    // be told apart.
    void SetUp() override { ::setenv("VANTREL_TEST_PARENT", "from-parent", 1); }
    void TearDown() override { ::unsetenv("VANTREL_TEST_PARENT"); }

    static std::map<std::string, std::string> child_env(SpawnSpec what) {
        // The absolute path keeps this working for specs that replace the environment and so leave
        // the child without a PATH.
        what.program = "/usr/bin/env";
        what.out = Stdio::pipe;
        auto child = spawn(what);
        EXPECT_TRUE(child) << child.error().message;
        // ASSERT macros need a function returning void, so the failure is recorded above and an
        // empty map is returned here.
        if (!child) return {};
        std::map<std::string, std::string> vars;
        std::istringstream lines(read_all(child->take_stdout().get()));
        for (std::string line; std::getline(lines, line);) {
            // Splitting at the first equals sign keeps later ones in the value: VANTREL_EQ=a=b=c
            // gives the name VANTREL_EQ and the value a=b=c.
            const auto eq = line.find('=');
            vars[line.substr(0, eq)] = line.substr(eq + 1);
        }
        EXPECT_TRUE(child->wait());
        return vars;
    }
};

TEST_F(SpawnEnvironment, InheritsOursByDefault) {
    const auto vars = child_env({});
    EXPECT_EQ(vars.at("VANTREL_TEST_PARENT"), "from-parent");
    // PATH is expected only if we have one ourselves, so the test also holds in an environment
    // without it.
    EXPECT_EQ(vars.count("PATH"), ::getenv("PATH") ? 1u : 0u);
}

TEST_F(SpawnEnvironment, AppliesChanges) {
    using Vars = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        SpawnSpec what;
        Vars present;
        std::vector<std::string> absent;
        bool exact;  // `present` is the whole environment
    };
    // The cases fix the order of the steps: the base is ours or the replacement, then names are
    // unset, then set. From A=1 and B=2, unsetting B and setting C=3 leaves A=1 and C=3. A name
    // set twice keeps its last value, so VANTREL_NEW ends as 2.
    const std::vector<Case> cases = {
        {"set adds and overrides",
         {.env_set = {{"VANTREL_NEW", "1"}, {"VANTREL_TEST_PARENT", "changed"}, {"VANTREL_NEW", "2"}}},
         {{"VANTREL_NEW", "2"}, {"VANTREL_TEST_PARENT", "changed"}},
         {},
         false},
        {"unset removes", {.env_unset = {"VANTREL_TEST_PARENT"}}, {}, {"VANTREL_TEST_PARENT"}, false},
        {"replace is the whole environment",
         {.env_replace = std::vector<std::pair<std::string, std::string>>{{"A", "1"}, {"B", "two words"}}},
         {{"A", "1"}, {"B", "two words"}},
         {},
         true},
        {"replace, then unset and set",
         {.env_replace = std::vector<std::pair<std::string, std::string>>{{"A", "1"}, {"B", "2"}},
          .env_set = {{"C", "3"}},
          .env_unset = {"B"}},
         {{"A", "1"}, {"C", "3"}},
         {},
         true},
        {"set wins over unset", {.env_set = {{"VANTREL_X", "kept"}}, .env_unset = {"VANTREL_X"}},
         {{"VANTREL_X", "kept"}}, {}, false},
        {"value holding =", {.env_set = {{"VANTREL_EQ", "a=b=c"}}}, {{"VANTREL_EQ", "a=b=c"}}, {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Vars vars = child_env(c.what);
        if (c.exact) {
            // Comparing whole maps also catches anything inherited that should have been left out,
            // which is why the replace cases list nothing as absent.
            EXPECT_EQ(vars, c.present);
        } else {
            // The count check keeps at() from throwing, so a missing name fails as a readable
            // "<absent>" and the other names are still checked.
            for (const auto& [name, value] : c.present) EXPECT_EQ(vars.count(name) ? vars.at(name) : "<absent>", value);
            EXPECT_TRUE(vars.count("PATH") || !::getenv("PATH")) << "the rest is inherited";
        }
        for (const auto& name : c.absent) EXPECT_EQ(vars.count(name), 0u) << name;
    }
}

}  // namespace
}  // namespace vantrel::process
