// vantrel under a real window manager (openbox) on the private desktop, as a user meets it: the
// frameless main window and a framed application window resize from their edges and corners
// down to their least size, every window shows the program's icon, the framed window's title
// bar shows its title, link clicks reach the desktop opener from the main window's pages only,
// and the main page's web notifications reach the desktop's notification server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/fs/read_file.h"
#include "e2e/vantrel/main_page_test.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kWindowsFixture = fs::path(VANTREL_SOURCE_DIR) / "tests" / "fixtures" / "packages" / "windows" / "probe";
constexpr std::string_view kFramedTitle = "Windows probe framed";
constexpr std::string_view kRefused = R"({"err":"Command opener|open_url not allowed by ACL"})";

std::string file_text(const fs::path& file) {
    auto bytes = vantrel::fs::read_file(file);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class UnderAWindowManager : public MainPageTest {
protected:
    void SetUp() override {
        MainPageTest::SetUp();
        if (IsSkipped()) return;
        window_manager = VantrelProcess::start(folders, {.args = {"--sm-disable"}, .program = "openbox"});
        ASSERT_TRUE(window_manager) << "openbox is missing (./scripts/setup installs it)";
        ASSERT_TRUE(poll_until(kEventLimit, [] { return window_manager_running(); }))
            << window_manager->error_output();
        notification_server =
            VantrelProcess::start(folders, {.program = fake_notification_server_path(), .input_open = true});
        ASSERT_TRUE(notification_server);
        ASSERT_TRUE(poll_until(kEventLimit, [&] { return notification_server->output().starts_with("ready\n"); }));

        fs::create_directories(folders.data / "Vantrel" / "applications");
        fs::copy(kWindowsFixture, folders.data / "Vantrel" / "applications" / "probe", fs::copy_options::recursive);
        start_program({{"VANTREL_E2E_RESULTS", (folders.root / "results.json").string()},
                       {"VANTREL_E2E_CLOSED", (folders.root / "closed.json").string()},
                       {"VANTREL_E2E_GO", go.string()},
                       {"VANTREL_OPENER", VANTREL_FAKE_OPENER},
                       {"FAKE_OPENER_LOG", opened.string()}});
    }

    void TearDown() override {
        stop_program();
        notification_server.reset();
        window_manager.reset();
    }

    // The user's drag: the pointer pressed at (x, y), moved by (dx, dy) and released. The window
    // manager takes the drag over from the window once the press has reached it; until the
    // window's size answers, the pointer nudges on, as a hand would, and a press that the window
    // manager never took is let go and made again.
    void drag(std::string_view title, int x, int y, int dx, int dy, int want_width, int want_height) {
        auto before = window_box(title);
        ASSERT_TRUE(before);
        const auto moved = [&] {
            auto now = window_box(title);
            return now && (now->width != before->width || now->height != before->height);
        };
        bool taken = false;
        for (int attempt = 0; attempt < 3 && !taken; ++attempt) {
            ASSERT_TRUE(move_pointer(x, y));
            ASSERT_TRUE(press_pointer(true));
            for (int step = 1; step <= 10 && !taken; ++step) {
                move_pointer(x + dx * step / 40, y + dy * step / 40);
                taken = poll_until(std::chrono::milliseconds(300), moved);
            }
            if (!taken) ASSERT_TRUE(press_pointer(false));
        }
        ASSERT_TRUE(taken) << title << ": the window manager never resized it";
        move_pointer(x + dx, y + dy);
        const bool arrived = poll_until(kEventLimit, [&] {
            auto now = window_box(title);
            return now && now->width == want_width && now->height == want_height;
        });
        ASSERT_TRUE(press_pointer(false));
        auto after = window_box(title);
        ASSERT_TRUE(after);
        EXPECT_TRUE(arrived) << title << ": " << after->width << " x " << after->height << ", wanted " << want_width
                             << " x " << want_height;
    }

    std::unique_ptr<VantrelProcess> window_manager;
    std::unique_ptr<VantrelProcess> notification_server;
    const fs::path go = folders.root / "go";
    const fs::path opened = folders.root / "opened.log";
};

TEST_F(UnderAWindowManager, WindowsResizeFromTheirEdgesAndPagesReachTheOpenerAndNotifications) {
    ASSERT_TRUE(poll_until(kEventLimit, [] { return window_box(kMainTitle) && !window_viewable(kSplashTitle); }))
        << app->error_output();
    EXPECT_THAT(window_icon_sizes(kMainTitle), ::testing::Contains(std::pair<long, long>(32, 32)));

    // The main window: its right edge, then its bottom-right corner, then that corner far past
    // the least size, which holds.
    EXPECT_TRUE(poll_until(kEventLimit, [&] {
        return driver->run("return document.body.innerText.includes('Welcome')") == json(true);
    }));
    screenshot(folders, "main-window-before-edge-drag");
    auto box = *window_box(kMainTitle);
    drag(kMainTitle, box.x + box.width - 2, box.y + box.height / 2, -200, 0, box.width - 200, box.height);
    screenshot(folders, "main-window-after-edge-drag");
    box = *window_box(kMainTitle);
    drag(kMainTitle, box.x + box.width - 3, box.y + box.height - 3, -100, -60, box.width - 100, box.height - 60);
    box = *window_box(kMainTitle);
    drag(kMainTitle, box.x + box.width - 3, box.y + box.height - 3, -700, -500, 840, 600);
    screenshot(folders, "main-window-at-least-size");

    // Web notifications of the main page: granted from the start, shown by the desktop.
    auto permission = driver->run_async(
        "const done = arguments[0]; const before = Notification.permission;"
        "Notification.requestPermission().then((now) => {"
        "  new Notification('Build finished', { body: 'All tests passed' }); done([before, now]); },"
        "  (error) => done(String(error)));");
    ASSERT_TRUE(permission);
    EXPECT_EQ(*permission, json::array({"granted", "granted"}));
    EXPECT_TRUE(poll_until(kEventLimit, [&] {
        return notification_server->output().find("notify Vantrel|Build finished|All tests passed|") != std::string::npos;
    })) << notification_server->output();

    // Link clicks in the main page: a real click on a link to a new window, then clicks that
    // are left alone (prevented, another scheme, Alt held), then Ctrl and Shift clicks.
    ASSERT_TRUE(driver->run(
        "const links = document.createElement('div');"
        "links.style = 'position:fixed;left:200px;top:200px;z-index:99999;padding:8px;background:#fff';"
        "links.innerHTML = '<a id=\"blank\" target=\"_blank\" href=\"https://example.test/blank\">blank</a> "
        "<a id=\"prevented\" target=\"_blank\" href=\"https://example.test/prevented\">prevented</a> "
        "<a id=\"ftp\" target=\"_blank\" href=\"ftp://example.test/file\">ftp</a> "
        "<a id=\"mail\" href=\"mailto:someone@example.test\"><span id=\"inside\">mail</span></a> "
        "<a id=\"tel\" href=\"tel:+15550100\">tel</a>';"
        "document.body.appendChild(links);"
        "document.getElementById('prevented').addEventListener('click', (event) => event.preventDefault());"
        "window.clickWith = (id, keys) => document.getElementById(id).dispatchEvent(new MouseEvent('click',"
        "  Object.assign({ bubbles: true, cancelable: true, composed: true, button: 0 }, keys)));"
        "return true;"));
    const auto opened_lines = [&](std::string_view want) {
        return poll_until(kEventLimit, [&] { return file_text(opened) == want; });
    };
    ASSERT_TRUE(driver->click("blank"));
    EXPECT_TRUE(opened_lines("https://example.test/blank\n")) << file_text(opened);
    ASSERT_TRUE(driver->click("prevented"));
    ASSERT_TRUE(driver->click("ftp"));
    ASSERT_TRUE(driver->run("clickWith('blank', { altKey: true }); clickWith('blank', { metaKey: true }); return true;"));
    ASSERT_TRUE(driver->run("clickWith('inside', { ctrlKey: true }); return true;"));
    EXPECT_TRUE(opened_lines("https://example.test/blank\nmailto:someone@example.test\n")) << file_text(opened);
    ASSERT_TRUE(driver->run("clickWith('tel', { shiftKey: true }); return true;"));
    EXPECT_TRUE(opened_lines("https://example.test/blank\nmailto:someone@example.test\ntel:+15550100\n"))
        << file_text(opened);
    EXPECT_EQ(driver->post_link("file:///etc/passwd"), R"({"err":"Not allowed to open url file:///etc/passwd"})");

    // A framed application window: the program's icon, its title in its title bar, its corner.
    put_file(go, "go");
    ASSERT_TRUE(poll_until(kEventLimit, [] { return window_box(kFramedTitle).has_value(); })) << app->error_output();
    EXPECT_THAT(window_icon_sizes(kFramedTitle), ::testing::Contains(std::pair<long, long>(32, 32)));
    ASSERT_TRUE(driver->switch_to_page("index.html?applicationWindow=1"));
    EXPECT_TRUE(poll_until(kEventLimit, [&] {
        return driver->run("const title = document.querySelector('.app-bar__window-title');"
                           "return title && title.getBoundingClientRect().width > 0 ? title.innerText : null;") ==
               json(kFramedTitle);
    }));
    screenshot(folders, "framed-window-title");
    const auto framed = *window_box(kFramedTitle);
    drag(kFramedTitle, framed.x + framed.width - 3, framed.y + framed.height - 3, -120, -80, framed.width - 120,
         framed.height - 80);

    // Its pages may not open links: neither its title bar nor the application's own page.
    EXPECT_EQ(driver->post_link("https://example.test/frame"), kRefused);
    ASSERT_TRUE(driver->switch_to_page("page%2Ehtml"));
    EXPECT_EQ(driver->post_link("https://example.test/content"), kRefused);
    EXPECT_EQ(file_text(opened), "https://example.test/blank\nmailto:someone@example.test\ntel:+15550100\n");
}

}  // namespace
}  // namespace vantrel::e2e

