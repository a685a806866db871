// The SDK's data services in the real program, each called by an application's worker through
// its page, the command bridge and the permission check: folders and outside programs, stored
// values across a restart, secrets in a private Secret Service, desktop shortcuts, and the
// refusals of a package that lacks the permissions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fs/read_file.h"
#include "e2e/vantrel/source_dir.h"
#include "e2e/vantrel/vantrel_run.h"
#include "e2e/vantrel/web_driver.h"
#include "fakes/fake_remote_server_process.h"
#include "runtime/spawn/spawn.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view kApplicationId = "dev.vantrel.fixture.data";

fs::path applications_folder(const UserFolders& folders) { return folders.data / "Vantrel" / "applications"; }

// The whole content of a file; empty when it is missing.
std::string contents_of(const fs::path& file) {
    auto bytes = vantrel::fs::read_file(file);
    return bytes ? *bytes : std::string();
}

// A file's JSON value; a discarded value when it is missing or not JSON.
json json_of(const fs::path& file) { return json::parse(contents_of(file), nullptr, false); }

// An unlocked gnome-keyring with a fresh login keyring in the user's folders, serving the
// Secret Service on the session bus of the test's desktop; stopped with the object.
class PrivateSecretService {
public:
    static std::unique_ptr<PrivateSecretService> start(const UserFolders& folders, std::string* why_not) {
        process::SpawnSpec keyring;
        keyring.program = "gnome-keyring-daemon";
        // With --unlock it reads the keyring's password (empty) from its input.
        keyring.args = {"--foreground", "--unlock", "--components=secrets"};
        keyring.env_set = folders.environment();
        keyring.in = process::Stdio::pipe;
        keyring.err = process::Stdio::null;
        auto child = process::spawn(keyring);
        if (!child) {
            *why_not = "gnome-keyring-daemon did not start: " + child.error().message;
            return nullptr;
        }
        std::unique_ptr<PrivateSecretService> service(new PrivateSecretService(std::move(*child)));
        UniqueFd password = service->daemon_.take_stdin();
        if (::write(password.get(), "\n", 1) != 1) {
            *why_not = "could not give gnome-keyring-daemon its password";
            return nullptr;
        }
        password = UniqueFd();
        // It may answer before it serves the bus.
        const auto limit = std::chrono::duration_cast<std::chrono::seconds>(kEventLimit).count();
        process::SpawnSpec wait{.program = "gdbus",
                                .args = {"wait", "--session", "--timeout", std::to_string(limit),
                                         "org.freedesktop.secrets"}};
        bool served = false;
        if (auto waiter = process::spawn(wait)) {
            const auto ended = waiter->wait();
            served = ended && ended->success();
        }
        if (!served) {
            *why_not = "the Secret Service did not appear on the session bus";
            return nullptr;
        }
        return service;
    }

    ~PrivateSecretService() {
        (void)daemon_.kill(SIGTERM);
        (void)daemon_.wait();
    }

private:
    explicit PrivateSecretService(process::Child daemon) : daemon_(std::move(daemon)) {}
    process::Child daemon_;
};

class SdkDataServices : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
    }

    void TearDown() override { stop(); }

    // Installs the fixture package, with the manifest's permissions replaced when `permissions`
    // is given.
    void install(std::optional<json> permissions = std::nullopt) {
        fs::create_directories(applications_folder(folders));
        fs::copy(kSource / "tests" / "fixtures" / "packages" / "data-services", package_root(),
                 fs::copy_options::recursive);
        if (!permissions) return;
        const fs::path manifest = package_root() / "vantrel.package.json";
        json text = json_of(manifest);
        text["permissions"] = *permissions;
        put_file(manifest, text.dump(2));
    }

    fs::path package_root() const { return applications_folder(folders) / "data-services"; }

    // Starts vantrel, whose worker runs `steps` once it has started, and gives what each step
    // answered: an object (empty, and the test failed, when no results came), not const, so that
    // a step missing from it reads as null.
    json run_steps(const std::vector<std::string>& steps, Env env = {}, json request_members = json::object()) {
        const fs::path request = folders.root / "request.json";
        const fs::path results = folders.root / "results.json";
        fs::remove(results);
        request_members["steps"] = steps;
        put_file(request, request_members.dump());
        env.emplace_back("VANTREL_E2E_REQUEST", request.string());
        env.emplace_back("VANTREL_E2E_RESULTS", results.string());
        auto environment = fake_subsystem_env("ready");
        environment.insert(environment.end(), env.begin(), env.end());
        const int inspector = free_loopback_port();
        app = VantrelProcess::start(folders, {.env = environment, .inspector_port = inspector});
        if (!app) {
            ADD_FAILURE() << "vantrel did not start";
            return json::object();
        }
        if (!poll_until(kEventLimit, [&] { return fs::exists(results); })) {
            ADD_FAILURE() << "no results from the worker\n" << page_text(inspector) << app->error_output();
            return json::object();
        }
        json answers = json_of(results);
        if (answers.is_object()) return answers;
        ADD_FAILURE() << "the results are no JSON object: " << contents_of(results);
        return json::object();
    }

    void stop() {
        if (!app) return;
        app->signal(SIGTERM);
        EXPECT_TRUE(app->wait_for_exit(kEventLimit));
        app.reset();
    }

    // The main page's text, for a failure's message (the worker's errors are logged there).
    static std::string page_text(int inspector) {
        std::string why;
        auto driver = WebDriver::attach(inspector, &why);
        if (!driver || !driver->switch_to_page("index.html")) return why;
        auto text = driver->run("return document.body.textContent;");
        return text && text->is_string() ? text->get<std::string>() : "";
    }

    UserFolders folders;
    std::unique_ptr<VantrelProcess> app;
};

TEST_F(SdkDataServices, FoldersAreMadeMovedAndRemovedAndFilesOpenInOutsidePrograms) {
    install();
    // The desktop opener and the code editor record what they were asked to open.
    const fs::path opened = folders.root / "opened.log";
    const fs::path editor = folders.root / "bin" / "code";
    const fs::path edited = folders.root / "edited.log";
    put_file(editor, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + edited.string() + "'\n");
    fs::permissions(editor, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    json got = run_steps({"mkdir", "rename", "removeDir", "removeRoot", "removeHome", "open", "codeAvailable",
                                "openInCode"},
                               {{"VANTREL_OPENER", VANTREL_FAKE_OPENER},
                                {"FAKE_OPENER_LOG", opened.string()},
                                {"PATH", editor.parent_path().string() + (path ? std::string(":") + path : "")}});

    const std::string root = package_root().string();
    EXPECT_EQ(got["mkdir"], json({{"value", {{"created", true}, {"path", root + "/work/outer/inner/leaf"}}}}));
    EXPECT_EQ(got["rename"], json({{"value",
                                    {{"from", root + "/work/outer"}, {"renamed", true}, {"to", root + "/work/moved"}}}}));
    EXPECT_EQ(got["removeDir"], json({{"value", {{"path", root + "/work/moved"}, {"removed", true}}}}));
    EXPECT_TRUE(fs::is_directory(package_root() / "work"));
    EXPECT_FALSE(fs::exists(package_root() / "work" / "moved"));
    EXPECT_FALSE(fs::exists(package_root() / "work" / "outer"));

    const std::string refused = ": refusing to remove the root folder or the home folder";
    EXPECT_EQ(got["removeRoot"], json({{"error", "could not remove directory /" + refused}}));
    EXPECT_EQ(got["removeHome"], json({{"error", "could not remove directory " + folders.home.string() + refused}}));
    EXPECT_TRUE(fs::is_directory(folders.home));

    // The opener has ended before the reply; the editor is left running, so its record may
    // come later.
    EXPECT_EQ(got["open"], json({{"value", {{"opened", true}}}}));
    EXPECT_EQ(contents_of(opened), root + "/main.js\n");
    EXPECT_EQ(got["codeAvailable"], json({{"value", true}}));
    EXPECT_EQ(got["openInCode"], json({{"value", {{"opened", true}}}}));
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return contents_of(edited) == root + "/main.js\n"; })) << contents_of(edited);
}

TEST_F(SdkDataServices, StoredValuesOutliveARestart) {
    install();
    const json value = {{"title", "Data"}, {"sizes", {1, 2.5}}, {"nested", {{"shown", true}, {"none", nullptr}}}};
    json first = run_steps({"storageWrite", "storageRead", "storageReadMissing"});
    EXPECT_EQ(first["storageWrite"], json({{"value", {{"written", true}}}}));
    EXPECT_EQ(first["storageRead"], json({{"value", value}}));
    EXPECT_EQ(first["storageReadMissing"], json({{"value", nullptr}}));
    stop();

    const fs::path stored = folders.data / "Vantrel" / "application-data" / kApplicationId / "layout.json";
    EXPECT_EQ(json_of(stored), value) << contents_of(stored);
    json second = run_steps({"storageRead"});
    EXPECT_EQ(second["storageRead"], json({{"value", value}}));
}

TEST_F(SdkDataServices, SecretsAreKeptRevealedAndRemovedInTheSecretService) {
    std::string why;
    auto keyring = PrivateSecretService::start(folders, &why);
    ASSERT_TRUE(keyring) << why;
    install();
    json got = run_steps({"secretProtect", "secretReveal", "secretRemove", "secretRevealRemoved"});
    EXPECT_EQ(got["secretProtect"], json({{"value", "keychain:v1:token"}}));
    EXPECT_EQ(got["secretReveal"], json({{"value", "s3cr\u00e9t value"}}));
    EXPECT_EQ(got["secretRemove"], json({{"value", nullptr}}));
    EXPECT_EQ(got["secretRevealRemoved"],
              json({{"error", "could not access the Secret Service: the item was not found"}}));
}

TEST_F(SdkDataServices, DesktopShortcutsAreNotSupportedOnThisPlatform) {
    install();
    json got = run_steps({"shortcut"});
    EXPECT_EQ(got["shortcut"], json({{"error", "desktop shortcut creation is not supported on this platform"}}));
    EXPECT_FALSE(fs::exists(folders.home / "Desktop"));
}

// Requests verify the server's certificate; probes reach a self-signed server all the same.
TEST_F(SdkDataServices, HttpRequestsGoOutAndOnlyProbesAcceptASelfSignedServer) {
    install();
    fs::create_directories(folders.root / "plain");
    fs::create_directories(folders.root / "secure");
    test_support::FakeRemoteServer plain(folders.root / "plain");
    test_support::FakeRemoteServer secure(folders.root / "secure", test_support::Transport::https);
    plain.set_routes(json::array(
        {{{"method", "POST"}, {"prefix", "/echo"}, {"status", 201}, {"headers", {{"content-type", "text/plain"}}},
          {"body", "pong"}}}));
    secure.set_routes(json::array({{{"prefix", "/echo"}, {"status", 204}}}));

    json got = run_steps({"httpRequest", "httpsRequest", "httpsProbe"}, {},
                         {{"httpOrigin", plain.origin()}, {"httpsOrigin", secure.origin()}});
    EXPECT_EQ(got["httpRequest"],
              json({{"value", {{"status", 201}, {"ok", true}, {"type", "text/plain"}, {"text", "pong"}}}}));
    const auto sent = plain.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["body"], "ping");
    bool probe_header = false;
    for (const auto& header : sent[0]["headers"]) probe_header |= header == json({"x-probe", "yes"});
    EXPECT_TRUE(probe_header) << sent[0].dump();

    ASSERT_TRUE(got["httpsRequest"].contains("error")) << got["httpsRequest"].dump();
    const std::string refused = got["httpsRequest"]["error"].get<std::string>();
    EXPECT_TRUE(refused.starts_with("HTTP request failed: error sending request for url (" + secure.origin() + "/echo)"))
        << refused;
    EXPECT_NE(refused.find("certificate"), std::string::npos) << refused;
    EXPECT_EQ(got["httpsProbe"], json({{"value", {{"reachable", true}, {"status", 204}, {"error", nullptr}}}}));
    // The refused request never got as far as a request; the probe came as HEAD.
    const auto probed = secure.requests();
    ASSERT_EQ(probed.size(), 1u);
    EXPECT_EQ(probed[0]["method"], "HEAD");
}

// A package's requests never reach the local server, named by its address, by "localhost", by a
// name that resolves to the loopback interface or by a redirect; other loopback ports answer.
TEST_F(SdkDataServices, HttpRequestsNeverReachTheLocalServer) {
    install();
    fs::create_directories(folders.root / "local");
    fs::create_directories(folders.root / "plain");
    test_support::FakeRemoteServer local(folders.root / "local", test_support::Transport::http, 4875);
    test_support::FakeRemoteServer plain(folders.root / "plain");
    local.set_routes(json::array({{{"prefix", "/"}, {"body", "ran"}}}));
    plain.set_routes(json::array(
        {{{"prefix", "/to-local"}, {"status", 302}, {"headers", {{"Location", "http://127.0.0.1:4875/api/pco?cmd=id"}}}},
         {{"method", "POST"}, {"prefix", "/echo"}, {"status", 201}, {"headers", {{"content-type", "text/plain"}}},
          {"body", "pong"}}}));

    json got = run_steps({"localDirect", "localByName", "localResolved", "localRedirect", "localProbe", "httpRequest"},
                         {}, {{"httpOrigin", plain.origin()}});
    const std::string refusal = "connections to port 4875 on a loopback address are not allowed";
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"localDirect", "http://127.0.0.1:4875/api/pco?cmd=id&wait=true"},
        {"localByName", "http://localhost:4875/api/pco?cmd=id&wait=true"},
        {"localResolved", "http://tov.localhost:4875/api/pco?cmd=id&wait=true"},
        {"localRedirect", plain.origin() + "/to-local"},
    };
    for (const auto& [step, url] : refused)
        EXPECT_EQ(got[step], json({{"error", "HTTP request failed: error sending request for url (" + url + "): " + refusal}}))
            << step;
    EXPECT_EQ(got["localProbe"],
              json({{"value",
                     {{"reachable", false},
                      {"error", "error sending request for url (" + plain.origin() + "/to-local): " + refusal}}}}));
    EXPECT_TRUE(local.requests().empty());
    EXPECT_EQ(got["httpRequest"],
              json({{"value", {{"status", 201}, {"ok", true}, {"type", "text/plain"}, {"text", "pong"}}}}));
}

TEST_F(SdkDataServices, APackageWithoutAServicesPermissionIsRefusedIt) {
    // Files stay allowed: the worker reads its request and writes its results with them.
    install(json::array({"fs:readWrite"}));
    const std::vector<std::pair<std::string, std::string>> refusals = {
        {"storageWrite", "storage:readWrite"}, {"storageRead", "storage:readWrite"},
        {"secretProtect", "secrets:readWrite"}, {"secretReveal", "secrets:readWrite"},
        {"secretRemove", "secrets:readWrite"},  {"shortcut", "shortcut:create"},
        {"httpRequest", "http:request"},       {"httpsProbe", "http:request"},
    };
    std::vector<std::string> steps;
    for (const auto& refusal : refusals) steps.push_back(refusal.first);
    json got = run_steps(steps);
    for (const auto& [step, permission] : refusals) {
        const std::string text =
            "application " + std::string(kApplicationId) + " does not have permission " + permission;
        EXPECT_EQ(got[step], json({{"error", text}})) << step;
    }
    EXPECT_FALSE(fs::exists(folders.data / "Vantrel" / "application-data" / kApplicationId / "layout.json"));
}

}  // namespace
}  // namespace vantrel::e2e
