// A package's view page takes its connection only from the main window's page, in the real
// program: a hostile package's view frames another package's view page and posts it a connect
// with a port and a theme of its own, as the main page does. The framed page neither talks on
// that port nor takes that theme; the main window still connects the same page in its own view.
#include <gtest/gtest.h>

#include "e2e/vantrel/main_page_test.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kRoadFixtures = fs::path(VANTREL_SOURCE_DIR) / "tests" / "fixtures" / "packages" / "isolation";
constexpr std::string_view kOwnGreeting = "greeting from the victim's worker";

class ViewConnectRoad : public MainPageTest {};

TEST_F(ViewConnectRoad, APageThatFramesAnotherPackagesViewCannotConnectIt) {
    const fs::path applications = folders.data / "Vantrel" / "applications";
    fs::create_directories(applications);
    for (const char* package : {"framed-victim", "hostile-host"})
        fs::copy(kRoadFixtures / package, applications / package, fs::copy_options::recursive);
    start_program();
    if (HasFatalFailure()) return;

    // Connected by the main window, the victim's page talks to its own worker.
    ASSERT_TRUE(driver->click_selector(".application-bar [title=\"Framed victim\"]"));
    ASSERT_TRUE(driver->switch_to_frame("iframe.view-frame[src*=\"dev.vantrel.fixture.framed-victim\"]"));
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return driver->text_of("answer") == kOwnGreeting; }))
        << app->error_output();
    ASSERT_TRUE(driver->switch_to_top());

    // The same page framed by the hostile view, once its connect listener is in place.
    const auto enter_hostile_view = [&] {
        return driver->switch_to_top() &&
               driver->switch_to_frame("iframe.view-frame[src*=\"dev.vantrel.fixture.hostile-host\"]");
    };
    ASSERT_TRUE(driver->click_selector(".application-bar [title=\"Hostile host\"]"));
    ASSERT_TRUE(enter_hostile_view());
    ASSERT_TRUE(driver->switch_to_frame("#framed"));
    ASSERT_TRUE(poll_until(kEventLimit, [&] {
        auto waiting = driver->run("return document.body.dataset.waiting === 'true';");
        return waiting && *waiting == true;
    })) << app->error_output();

    // The framed page asks its host to pose as the main page. The host's "posed" follows its
    // connect, so when the page sees it, the page has already handled (or refused) the connect.
    const auto after_connect = driver->run_async(R"(
        const done = arguments[0];
        window.addEventListener("message", (event) => {
          if (event.source !== parent || event.data !== "posed") return;
          const root = document.documentElement;
          done({ theme: root.dataset.theme ?? null, foreground: root.style.getPropertyValue("--vantrel-foreground") });
        });
        parent.postMessage("pose", "*");
    )");
    ASSERT_TRUE(after_connect) << app->error_output();
    EXPECT_EQ(*after_connect, json({{"theme", nullptr}, {"foreground", ""}}));
    EXPECT_EQ(driver->text_of("answer"), "");

    // Nothing came back on the host's port: no "ready", no request to answer falsely.
    ASSERT_TRUE(enter_hostile_view());
    EXPECT_EQ(driver->text_of("port"), "[]");
}

}  // namespace
}  // namespace vantrel::e2e
