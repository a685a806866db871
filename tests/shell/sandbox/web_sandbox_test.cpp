// Whether the web sandbox can start, and the one line that says why not: the tools WebKit runs,
// and what bwrap says when it cannot make the sandbox.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/sandbox/web_sandbox.h"
#include "support/temp_dir.h"

namespace vantrel::shell {
namespace {

namespace fs = std::filesystem;
using vantrel::testing::TempDir;

constexpr auto kExecutable = fs::perms::owner_all;

struct Tools {
    TempDir folder{"web-sandbox"};
    // A stand-in for bwrap in the folder `name` with this shell script's body; a working
    // xdg-dbus-proxy.
    SandboxTools with_bwrap(const std::string& name, const std::string& body) const {
        return {.bwrap = folder.write(fs::path(name) / "bwrap", "#!/bin/sh\n" + body + "\n", kExecutable).string(),
                .dbus_proxy = folder.write("xdg-dbus-proxy", "#!/bin/sh\n", kExecutable).string()};
    }
};

TEST(WebSandbox, SaysInOneLineWhyItCannotStart) {
    const Tools tools;
    struct Row {
        const char* name;
        SandboxTools tools;
        std::optional<std::string> error;  // nothing: the sandbox can start
    };
    const auto fake = tools.with_bwrap("works", "exit 0");
    const std::vector<Row> rows = {
        {"works", fake, std::nullopt},
        {"no bwrap", {.bwrap = (tools.folder / "none").string(), .dbus_proxy = fake.dbus_proxy},
         "the web sandbox cannot start: " + (tools.folder / "none").string() + " is missing (install bubblewrap)"},
        {"bwrap not executable",
         {.bwrap = tools.folder.write("plain", "#!/bin/sh\n").string(), .dbus_proxy = fake.dbus_proxy},
         "the web sandbox cannot start: " + (tools.folder / "plain").string() + " is missing (install bubblewrap)"},
        {"bwrap is a folder", {.bwrap = tools.folder.path().string(), .dbus_proxy = fake.dbus_proxy},
         "the web sandbox cannot start: " + tools.folder.path().string() + " is missing (install bubblewrap)"},
        {"no proxy", {.bwrap = fake.bwrap, .dbus_proxy = (tools.folder / "none").string()},
         "the web sandbox cannot start: " + (tools.folder / "none").string() + " is missing (install xdg-dbus-proxy)"},
        // What bwrap prints where user namespaces are turned off: its first line says it.
        {"no namespaces",
         tools.with_bwrap("namespaces", "printf '\\nbwrap: No permissions to create a new namespace, likely because the kernel "
                          "does not allow non-privileged user namespaces.  \\nmore\\n' >&2; exit 1"),
         "the web sandbox cannot start: bwrap: No permissions to create a new namespace, likely because the kernel "
         "does not allow non-privileged user namespaces."},
        {"silent failure", tools.with_bwrap("silent", "exit 3"),
         "the web sandbox cannot start: " + (tools.folder / "silent" / "bwrap").string() + " failed (exit status: 3)"},
        {"killed", tools.with_bwrap("killed", "kill -9 $$"),
         "the web sandbox cannot start: " + (tools.folder / "killed" / "bwrap").string() +
             " failed (signal: 9 (SIGKILL))"},
    };
    for (const Row& row : rows) {
        const auto ready = check_web_sandbox(row.tools);
        EXPECT_EQ(ready ? std::nullopt : std::optional(ready.error().message), row.error) << row.name;
    }
}

TEST(WebSandbox, RefusesWebKitsSwitchThatTurnsItOff) {
    const Tools tools;
    ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    const auto ready = check_web_sandbox(tools.with_bwrap("works", "exit 0"));
    ::unsetenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
    ASSERT_FALSE(ready);
    EXPECT_EQ(ready.error().message,
              "the web sandbox cannot start: WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set");
}

// The real bwrap makes the sandbox that WebKit's web processes get, here as anywhere the
// programs run (./scripts/setup installs it).
TEST(WebSandbox, StartsWithTheRealTools) {
    if (!fs::exists(SandboxTools{}.bwrap)) GTEST_SKIP() << "bubblewrap is not installed";
    const auto ready = check_web_sandbox();
    EXPECT_TRUE(ready) << ready.error().message;
}

}  // namespace
}  // namespace vantrel::shell
