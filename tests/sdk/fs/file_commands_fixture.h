// The fixture of the file commands' tests: an application "app.one" with "fs:readWrite" and
// "app.none" without it, both rooted in a fresh folder, and the umask 022.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sdk/command_caller.h"
#include "sdk/fs/commands.h"
#include "support/temp_dir.h"

namespace vantrel::sdk::fs {

using test::Json;
using test::Reply;
namespace stdfs = std::filesystem;

inline mode_t mode_of(const stdfs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// The names in a folder that look like the write command's temporary files.
inline std::vector<std::string> temporary_files(const stdfs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : stdfs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".vantrel-") && name.ends_with(".tmp")) found.push_back(name);
    }
    return found;
}

class FileCommands : public ::testing::Test {
protected:
    FileCommands() : old_umask(::umask(022)) {}
    ~FileCommands() override { ::umask(old_umask); }

    Reply call(std::string command, std::string_view arguments) { return caller.call(std::move(command), arguments); }
    // The call for app.one with that request.
    Reply request(std::string command, std::string_view request_json) {
        return call(std::move(command), R"({"applicationId":"app.one","request":)" + std::string(request_json) + "}");
    }
    std::string refusal(std::string command, std::string_view request_json) {
        return request(std::move(command), request_json).refusal.value_or("<resolved>");
    }
    Json value(std::string command, std::string_view request_json) {
        auto reply = request(std::move(command), request_json);
        EXPECT_FALSE(reply.refusal) << *reply.refusal;
        return reply.value.value_or(Json());
    }
    static std::string path_request(const std::string& path) { return Json{{"path", path}}.dump(); }

    const mode_t old_umask;
    const vantrel::testing::TempDir root{"sdk-fs"};
    const std::string root_text = root.path().string();
    test::CommandCaller caller{commands(), {
        {"app.one", packages::RegisteredApplication{"One", root.path(), root.path(), {"fs:readWrite"}}},
        {"app.none", packages::RegisteredApplication{"None", root.path(), root.path(), {}}},
    }};
};

}  // namespace vantrel::sdk::fs
