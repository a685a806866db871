// A test of the real vantrel on the private desktop, driven through its main page: the user's
// folders, the program with the fake subsystem ready, and the WebDriver session on the main page.
// The program is ended with SIGTERM when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/vantrel/driven_start.h"

namespace vantrel::e2e {

class MainPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
    }

    void TearDown() override { stop_program(); }

    // Starts vantrel with `env` besides the fake subsystem's and attaches to its main page.
    void start_program(Env env = {}) {
        auto environment = fake_subsystem_env("ready");
        environment.insert(environment.end(), env.begin(), env.end());
        ASSERT_NO_FATAL_FAILURE(start_driven(folders, {.env = environment}, app, driver));
        ASSERT_TRUE(driver->switch_to_page("index.html")) << app->error_output();
    }

    // The JSON object that the current page shows in its #results, once it shows one.
    std::optional<nlohmann::json> page_results() {
        std::optional<nlohmann::json> value;
        poll_until(kEventLimit, [&] {
            auto parsed = nlohmann::json::parse(driver->text_of("results"), nullptr, false);
            if (parsed.is_discarded() || !parsed.is_object()) return false;
            value = std::move(parsed);
            return true;
        });
        return value;
    }

    void stop_program() {
        driver.reset();
        if (!app) return;
        app->signal(SIGTERM);
        EXPECT_TRUE(app->wait_for_exit(kEventLimit));
        app.reset();
    }

    UserFolders folders;
    std::unique_ptr<VantrelProcess> app;
    std::unique_ptr<WebDriver> driver;
};

}  // namespace vantrel::e2e
