// vantrel started for a test with automation on, and a WebDriver session attached to its pages:
// the start that the page-driven tests share. Call it through ASSERT_NO_FATAL_FAILURE; the
// program's standard error is shown when the session cannot attach.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/vantrel/vantrel_run.h"
#include "e2e/vantrel/web_driver.h"

namespace vantrel::e2e {

// `options.inspector_port` is chosen here.
inline void start_driven(const UserFolders& folders, VantrelOptions options, std::unique_ptr<VantrelProcess>& app,
                         std::unique_ptr<WebDriver>& driver) {
    options.inspector_port = free_loopback_port();
    const int inspector = options.inspector_port;
    app = VantrelProcess::start(folders, std::move(options));
    ASSERT_TRUE(app);
    std::string why;
    driver = WebDriver::attach(inspector, &why);
    ASSERT_TRUE(driver) << why << "\n" << app->error_output();
}

}  // namespace vantrel::e2e
