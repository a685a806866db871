// The schemes that serve application packages and local pages, as the main page reaches them:
// registered by the real program, answering across schemes with their texts.
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/vantrel/vantrel_run.h"
#include "e2e/vantrel/driven_start.h"
#include "e2e/vantrel/web_driver.h"

namespace vantrel::e2e {
namespace {

using nlohmann::json;

// The requests are made by fetch inside the main page, so a reply the browser withholds from
// another origin fails the test even if the scheme handler produced it.
TEST(ApplicationSchemes, AnswerTheMainPageAcrossSchemes) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
    UserFolders folders;
    std::unique_ptr<VantrelProcess> app;
    std::unique_ptr<WebDriver> driver;
    // A fatal assertion in the helper only returns from the helper; without this wrapper the test
    // would go on to dereference a null driver or app.
    ASSERT_NO_FATAL_FAILURE(start_driven(folders, {.env = fake_subsystem_env("ready")}, app, driver));
    ASSERT_TRUE(driver->switch_to_page("index.html")) << app->error_output();

    // A rejected fetch becomes a string, so Promise.all still resolves, done is called and the
    // mismatch shows the reason.
    auto answers = driver->run_async(R"(const done = arguments[0];
const answer = (url, method) => fetch(url, { method: method || 'GET' }).then(
  async (r) => ({ status: r.status, type: r.headers.get('Content-Type'), cache: r.headers.get('Cache-Control'),
                  body: await r.text() }),
  (e) => String(e));
Promise.all([answer('vantrel-ui://localhost/sdk/no-such-module.js'),
             answer('vantrel-ui://localhost/app.not.installed/main.js'),
             answer('vantrel-ui://localhost/app.not.installed/main.js', 'POST'),
             answer('asset://localhost/%2Fetc%2Fhostname')]).then(done);)");
    ASSERT_TRUE(answers) << app->error_output();
    const auto error = [](int status, const char* body) {
        return json{{"status", status}, {"type", "text/plain; charset=utf-8"}, {"cache", "no-store"}, {"body", body}};
    };
    // Promise.all keeps request order, so entries match by position. The second and third requests
    // share a URL: GET gives 404, POST gives 405, so the method refusal wins over the missing
    // package.
    EXPECT_EQ(*answers, json::array({error(404, "application SDK module not found"),
                                     error(404, "application asset not found"), error(405, "method not allowed"),
                                     error(404, "asset not found")}));

    // The driver is released while the program it is attached to still runs.
    driver.reset();
    app->signal(SIGTERM);
    auto status = app->wait_for_exit(kEventLimit);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
}

}  // namespace
}  // namespace vantrel::e2e
