// The table of the applications that the last discovery accepted: the one authority on what
// an application may do, and where its package and root folders are. Discovery replaces the
// whole table in one step; everything else only reads it. Readers hold the lock for the
// lookup and the copy they return, never across file access; readers never block each other.
#pragma once

#include <filesystem>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "base/error.h"
#include "shell/dispatch/permission_check.h"
#include "packages/registry/registered_application.h"

namespace vantrel::packages {

class ApplicationPackageRegistry final : public PermissionCheck {
public:
    // Whether the entry's permissions hold `permission`, byte for byte; an unknown id: false.
    [[nodiscard]] ErrorOr<bool> grants(std::string_view application_id, std::string_view permission) const override;

    // The entry's root folder; "application package is not registered" for an unknown id.
    [[nodiscard]] ErrorOr<std::filesystem::path> package_root(std::string_view application_id) const;
    // The entry's package folder; "application package is not registered" for an unknown id.
    [[nodiscard]] ErrorOr<std::filesystem::path> package_directory(std::string_view application_id) const;
    // The entry's name; "application package is not registered" for an unknown id.
    [[nodiscard]] ErrorOr<std::string> display_name(std::string_view application_id) const;
    // A copy of the entry, or nothing for an unknown id.
    [[nodiscard]] ErrorOr<std::optional<RegisteredApplication>> find(std::string_view application_id) const;

    // Replaces the whole table: readers see the old table or the new one, never a mixture.
    ErrorOr<void> replace(RegistryTable table);

    // Runs `read` on the entry of `application_id` (nullptr when unknown) under the read lock,
    // held for the whole of `read`: a replacement of the table waits until it is done.
    template <class Read>
    auto with_entry(std::string_view application_id, Read read) const {
        std::shared_lock lock(mutex_);
        const auto found = table_.find(std::string(application_id));
        return read(found == table_.end() ? nullptr : &found->second);
    }

private:
    mutable std::shared_mutex mutex_;
    RegistryTable table_;
};

}  // namespace vantrel::packages
