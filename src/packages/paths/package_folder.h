// A package folder, as the rules of one manifest resolve files in it: its canonical form is
// looked up once, on first use, and files below it are resolved from there. One object serves
// one load on one thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/error.h"

namespace vantrel::packages {

class PackageFolder {
public:
    // Implicit: every rule that takes a package folder takes its path too.
    PackageFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // A folder whose canonical form the caller already knows.
    PackageFolder(std::filesystem::path folder, std::filesystem::path canonical)
        : folder_(std::move(folder)), canonical_(std::move(canonical)) {}

    [[nodiscard]] const std::filesystem::path& path() const { return folder_; }
    // The folder made canonical; the system's error text when it cannot be.
    [[nodiscard]] const ErrorOr<std::filesystem::path>& canonical() const;
    // The canonical path of the folder joined with `relative` (a package path in its safe
    // form, "/"-separated, without ".." parts); the system's error text when it cannot be.
    // `regular_file`, when given, is set when the lookup itself saw a regular file there (no
    // link on the way), so that the caller need not ask the system again.
    [[nodiscard]] ErrorOr<std::filesystem::path> canonical_below(std::string_view relative,
                                                                 bool* regular_file = nullptr) const;

private:
    std::filesystem::path folder_;
    mutable std::optional<ErrorOr<std::filesystem::path>> canonical_;
};

}  // namespace vantrel::packages
