// Application windows in the real program: a worker opens a framed and a native window of its
// own, the main page focuses, tests and closes them in the application's name, another
// application is refused, and the worker hears of every window that closes.
#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include "base/fs/read_file.h"
#include "e2e/vantrel/main_page_test.h"
#include "e2e/vantrel/preload_page.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kFixtures = fs::path(VANTREL_SOURCE_DIR) / "tests" / "fixtures" / "packages" / "windows";
constexpr std::string_view kProbe = "dev.vantrel.fixture.windows";
constexpr std::string_view kOther = "dev.vantrel.fixture.windows-other";
constexpr std::string_view kFramedTitle = "Windows probe framed";
constexpr std::string_view kNativeTitle = "Windows probe native";

// The JSON a worker wrote to a file, once the file holds what `done` wants.
std::optional<json> written(const fs::path& file, const std::function<bool(const json&)>& done) {
    std::optional<json> value;
    poll_until(kEventLimit, [&] {
        auto bytes = vantrel::fs::read_file(file);
        if (!bytes) return false;
        auto parsed = json::parse(*bytes, nullptr, false);
        if (parsed.is_discarded() || !done(parsed)) return false;
        value = std::move(parsed);
        return true;
    });
    return value;
}

class ApplicationWindows : public MainPageTest {
protected:
    void SetUp() override {
        MainPageTest::SetUp();
        if (IsSkipped()) return;
        const fs::path applications = folders.data / "Vantrel" / "applications";
        fs::create_directories(applications);
        for (const char* package : {"probe", "other"})
            fs::copy(kFixtures / package, applications / package, fs::copy_options::recursive);

        start_program({{"VANTREL_E2E_RESULTS", results.string()},
                       {"VANTREL_E2E_CLOSED", closed.string()},
                       {"VANTREL_E2E_GO", go.string()}});
        if (HasFatalFailure()) return;
        put_file(go, "go");
    }

    // A window command called by the main page in an application's name.
    InvokeResult on_window(std::string_view command, std::string_view application, const std::string& window) {
        auto result = driver->invoke(command, {{"applicationId", application}, {"windowId", window}});
        return result.value_or(InvokeResult{false, "<no answer>"});
    }

    const fs::path results = folders.root / "results.json";
    const fs::path closed = folders.root / "closed.json";
    const fs::path go = folders.root / "go";
};

TEST_F(ApplicationWindows, OpenFocusCloseAndTheWorkerHearsEachClose) {
    const auto opened = written(results, [](const json& got) { return got.contains("relative"); });
    ASSERT_TRUE(opened) << app->error_output();
    ASSERT_TRUE((*opened)["framed"].contains("value")) << opened->dump();
    ASSERT_TRUE((*opened)["native"].contains("value")) << opened->dump();
    const std::string framed = (*opened)["framed"]["value"]["windowId"];
    const std::string native = (*opened)["native"]["value"]["windowId"];
    for (const std::string& id : {framed, native}) {
        EXPECT_EQ(id.size(), 48u) << id;
        EXPECT_TRUE(id.starts_with("application-")) << id;
    }
    EXPECT_NE(framed, native);
    EXPECT_EQ((*opened)["relative"]["error"], "invalid window URL: relative URL without a base");

    // Both are shown, each as its own top-level window.
    EXPECT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kFramedTitle); }));
    EXPECT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kNativeTitle); }));

    // The entry page comes through the private scheme, takes the main window's theme, and has
    // nothing of the bridge.
    ASSERT_TRUE(driver->switch_to_page("page%2Ehtml"));
    const std::vector<std::pair<std::string, json>> page = {
        {"return location.href;", "vantrel-ui://dev.vantrel.fixture.windows/dev%2Evantrel%2Efixture%2Ewindows/page%2Ehtml"},
        {"return typeof window.__VANTREL__;", "undefined"},
    };
    for (const auto& [script, expected] : page) {
        auto value = driver->run(script);
        ASSERT_TRUE(value) << script;
        EXPECT_EQ(*value, expected) << script;
    }
    // A post to the bridge itself is refused: the page holds no page-call key and is no page of ours.
    const std::string answer = driver->post_to_bridge("application_window_close_all", {{"applicationId", kProbe}});
    EXPECT_TRUE(answer == "no handler" || answer.find("err") != std::string::npos) << answer;
    EXPECT_TRUE(poll_until(kEventLimit, [&] {
        auto theme = driver->run("return document.documentElement.dataset.theme || null;");
        return theme && *theme == "dark";
    }));
    ASSERT_TRUE(driver->switch_to_page("index.html"));
    screenshot(folders, "application-windows-open");

    struct Case {
        std::string_view command;
        std::string_view application;
        const std::string& window;
        bool resolved;
        json value;
    };
    const Case cases[] = {
        {"application_window_exists", kProbe, framed, true, true},
        {"application_window_exists", kOther, framed, true, false},
        {"application_window_close", kOther, framed, false, "application does not own this window"},
        {"application_window_focus", kOther, native, false, "application does not own this window"},
        {"application_window_focus", kProbe, native, true, nullptr},
        {"application_window_focus", kProbe, framed, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " by " + std::string(c.application));
        const InvokeResult result = on_window(c.command, c.application, c.window);
        EXPECT_EQ(result.resolved, c.resolved);
        EXPECT_EQ(result.value, c.value);
    }
    EXPECT_TRUE(window_viewable(kFramedTitle));

    // The window manager's close of the native window, then the framed one by command.
    ASSERT_TRUE(request_window_close(kNativeTitle));
    const auto first = written(closed, [](const json& got) { return got.size() >= 1; });
    ASSERT_TRUE(first) << app->error_output();
    EXPECT_EQ(*first, json::array({native}));
    EXPECT_TRUE(poll_until(kEventLimit, [] { return !window_exists(kNativeTitle); }));

    // The framed window's own title bar: its page shows the title and closes its window.
    ASSERT_TRUE(driver->switch_to_page("index.html?applicationWindow=1"));
    EXPECT_TRUE(poll_until(kEventLimit, [&] {
        auto title = driver->run("return document.querySelector('.app-bar__window-title')?.textContent || null;");
        return title && *title == kFramedTitle;
    }));
    // The click's own answer may be lost with the window it closes: what counts is the close.
    (void)driver->click_selector("button[aria-label=\"Close window\"]");
    const auto both = written(closed, [](const json& got) { return got.size() >= 2; });
    ASSERT_TRUE(both) << app->error_output();
    // One event per window, not one per webview of the framed window.
    EXPECT_EQ(*both, json::array({native, framed}));
    EXPECT_TRUE(poll_until(kEventLimit, [] { return !window_exists(kFramedTitle); }));

    // A window the main page opens in the probe's name, closed by command.
    ASSERT_TRUE(driver->switch_to_page("index.html"));
    EXPECT_EQ(on_window("application_window_close", kProbe, framed).value, "application does not own this window");
    EXPECT_EQ(on_window("application_window_exists", kProbe, framed).value, false);
    const auto third = driver->invoke("application_window_open",
                                      {{"applicationId", kProbe}, {"request", {{"entry", "./page.html"}, {"title", "Third"}}}});
    ASSERT_TRUE(third && third->resolved) << (third ? third->value.dump() : "no answer");
    const std::string third_id = third->value["windowId"];
    EXPECT_TRUE(poll_until(kEventLimit, [] { return window_viewable("Third"); }));
    EXPECT_TRUE(on_window("application_window_close", kProbe, third_id).resolved);
    const auto all = written(closed, [](const json& got) { return got.size() >= 3; });
    ASSERT_TRUE(all) << app->error_output();
    EXPECT_EQ(*all, json::array({native, framed, third_id}));
}

// No view of the program acts on a preload link: the main window, an application's framed and
// native windows, and the splash and the framed window's title bar, two views made to run in
// the main page's web process.
TEST_F(ApplicationWindows, NoViewActsOnPreloadLinks) {
    ASSERT_TRUE(written(results, [](const json& got) { return got.contains("relative"); })) << app->error_output();
    ASSERT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kFramedTitle) && window_viewable(kNativeTitle); }));

    // Every window's page, once each has its page (a new window may still show none).
    const std::map<std::string, int> expected = {
        {"splash.html", 1}, {"index.html", 1}, {"index.html?applicationWindow=1", 1}, {"page%2Ehtml", 2}};
    std::vector<std::pair<std::string, json>> pages;
    std::map<std::string, int> kinds;
    poll_until(kEventLimit, [&] {
        pages = driver->run_in_every_page("return document.createElement('link').relList.supports('preload');");
        kinds.clear();
        for (const auto& [url, supported] : pages)
            for (const auto& [kind, count] : expected)
                if (url.ends_with(kind)) ++kinds[kind];
        return kinds == expected;
    });
    EXPECT_EQ(kinds, expected);
    for (const auto& [url, supported] : pages) EXPECT_EQ(supported, false) << url;
}

// The framed and the native window show the probe's page (preload_page.h) in package views that
// act on no preload link, and its preloaded style sheets get what WebKit's own preload gives them.
TEST_F(ApplicationWindows, APackagePagesPreloadedStyleSheetsApply) {
    ASSERT_TRUE(written(results, [](const json& got) { return got.contains("relative"); })) << app->error_output();
    std::vector<json> shown;
    poll_until(kEventLimit, [&] {
        shown.clear();
        for (const auto& [url, text] :
             driver->run_in_every_page("const shown = document.getElementById('preload-results');"
                                       "return shown ? shown.textContent : '';"))
            if (url.ends_with("page%2Ehtml") && text.is_string() && !text.get<std::string>().empty())
                shown.push_back(json::parse(text.get<std::string>()));
        return shown.size() == 2;
    });
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& page : shown) expect_preload_results(page);
}

}  // namespace
}  // namespace vantrel::e2e
