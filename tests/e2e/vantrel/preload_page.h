// The windows probe's page (tests/fixtures/packages/windows/probe/page.html) preloads four style
// sheets with the common `onload="this.rel = 'stylesheet'"` pattern: one in its markup, one added
// by its script, one in a component's open shadow root, and one whose media does not match the
// screen. It shows, per link, the event it got and whether its style sheet applies. In a view
// that acts on no preload link, what each must get is what WebKit's own preload gives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/vantrel/source_dir.h"

namespace vantrel::e2e {

inline const std::filesystem::path kPreloadPageFolder = vantrel::e2e::kSource / "tests" / "fixtures" / "packages" / "windows" / "probe";

struct PreloadCase {
    const char* name;
    const char* event;  // "load", "error" or "none"
    bool applies;
    bool requested;  // whether its style sheet is loaded at all
};

inline constexpr PreloadCase kPreloadCases[] = {
    {"markup", "load", true, true},
    {"script", "load", true, true},
    {"shadow", "load", true, true},
    {"print", "none", false, false},
};

// Checks what the page showed against the table.
inline void expect_preload_results(const nlohmann::json& results) {
    for (const auto& row : kPreloadCases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(results.contains(row.name)) << results.dump();
        EXPECT_EQ(results[row.name].value("event", ""), row.event);
        EXPECT_EQ(results[row.name].value("applies", !row.applies), row.applies);
    }
}

}  // namespace vantrel::e2e
