// A page that shows a third party's videos, each a QuickTime reference movie that names the
// local server's command route through a media framework's own source ("icy://", "icyx://",
// "rtsph://"), three of each, beside a real clip of the same third party. Shared by the tests of
// vantrel-client's page and of a package's view.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/vantrel/source_dir.h"
#include "fakes/fake_remote_server_process.h"
#include "support/event_wait.h"
#include "support/file_contents.h"
#include "support/local_server_commands.h"
#include "support/reference_movie.h"

namespace vantrel::e2e {

// "<scheme>-<n>": the command that the reference movie of that name would run.
inline std::vector<std::string> media_reference_names() {
    std::vector<std::string> names;
    for (const char* scheme : {"icy", "icyx", "rtsph"})
        for (int n = 1; n <= 3; ++n) names.push_back(std::string(scheme) + "-" + std::to_string(n));
    return names;
}

// The third party's answers: "/ref/<name>.mov", a reference movie naming the command route at
// 127.0.0.1 or localhost, and "/clip.webm", a real clip.
inline nlohmann::json media_reference_routes() {
    const std::filesystem::path clip = vantrel::e2e::kSource / "tests" / "fixtures" / "media" / "clip.webm";
    auto routes = nlohmann::json::array();
    int n = 0;
    for (const std::string& name : media_reference_names()) {
        const std::string host = n++ % 2 == 0 ? "127.0.0.1" : "localhost";
        const std::string scheme = name.substr(0, name.find('-'));
        const std::string target = scheme + "://" + host + ":4875" + test_support::command_target(name);
        routes.push_back({{"prefix", "/ref/" + name + ".mov"},
                          {"status", 200},
                          {"headers", {{"content-type", "video/quicktime"}}},
                          {"body_hex", test_support::hex_of(test_support::reference_movie(target))}});
    }
    routes.push_back({{"prefix", "/clip.webm"},
                      {"status", 200},
                      {"headers", {{"content-type", "video/webm"}}},
                      {"body_hex", test_support::hex_of(test_support::read_file(clip))}});
    return routes;
}

// The videos and the script that calls `report` (a JavaScript function of one argument) with the
// real clip's outcome once it has shown its first frame or failed: "loadeddata", or "error
// <code>". The reference movies are not waited for: on a loaded machine one may stay loading for
// long, and what matters of them is the command, looked for once the third party has served them.
inline std::string media_reference_markup(const std::string& third, const std::string& report) {
    std::string markup = "<video id=\"clip\" autoplay muted src=\"" + third + "/clip.webm\"></video>\n";
    for (const std::string& name : media_reference_names())
        markup += "<video class=\"reference\" autoplay muted src=\"" + third + "/ref/" + name + ".mov\"></video>\n";
    markup += "<script>\n"
              "const outcome = (video) => new Promise((settle) => {\n"
              "  const settled = () => settle(video.error ? 'error ' + video.error.code : 'loadeddata');\n"
              "  if (video.error || video.readyState >= 2) return settled();\n"
              "  video.addEventListener('loadeddata', settled, {once: true});\n"
              "  video.addEventListener('error', settled, {once: true});\n"
              "});\n"
              "outcome(document.getElementById('clip')).then(" + report + ");\n"
              "</script>\n";
    return markup;
}

// The framework follows a reference on a thread of its own, moments after the third party has
// served it; a command let through then runs within moments more. Nothing marks that no
// connection is left on its way, so every command is looked for during this time after the third
// party has served every reference.
inline constexpr std::chrono::seconds kLateCommandWindow{3};

inline void expect_no_command_ran(const std::filesystem::path& home, const std::vector<std::string>& names) {
    const auto ran = [&](const std::string& name) { return std::filesystem::exists(home / ("ran-" + name)); };
    (void)test_support::poll_until(kLateCommandWindow, [&] { return std::ranges::any_of(names, ran); });
    for (const std::string& name : names) EXPECT_FALSE(ran(name)) << name << " ran its command";
}

}  // namespace vantrel::e2e
