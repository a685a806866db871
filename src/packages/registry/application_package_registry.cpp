/*
 * Answers lookups by passing small lambdas to with_entry, which finds the entry and holds the
 * shared lock while they run. They return values, not pointers or references into the table, so a
 * result stays usable after replace has swapped the table under the exclusive lock.
 */
#include "packages/registry/application_package_registry.h"

#include <algorithm>
#include <mutex>

#include "packages/registry/registry_texts.h"

namespace vantrel::packages {

ErrorOr<bool> ApplicationPackageRegistry::grants(std::string_view application_id, std::string_view permission) const {
    return with_entry(application_id, [&](const RegisteredApplication* entry) -> ErrorOr<bool> {
        // The null test comes first, so an unknown id is a plain false, not an error as in
        // package_root.
        return entry && std::ranges::find(entry->permissions, permission) != entry->permissions.end();
    });
}

ErrorOr<std::filesystem::path> ApplicationPackageRegistry::package_root(std::string_view application_id) const {
    return with_entry(application_id, [](const RegisteredApplication* entry) -> ErrorOr<std::filesystem::path> {
        if (!entry) return make_error(std::string(texts::not_registered));
        return entry->root_directory;
    });
}

ErrorOr<std::filesystem::path> ApplicationPackageRegistry::package_directory(std::string_view application_id) const {
    return with_entry(application_id, [](const RegisteredApplication* entry) -> ErrorOr<std::filesystem::path> {
        if (!entry) return make_error(std::string(texts::not_registered));
        return entry->package_directory;
    });
}

ErrorOr<std::string> ApplicationPackageRegistry::display_name(std::string_view application_id) const {
    return with_entry(application_id, [](const RegisteredApplication* entry) -> ErrorOr<std::string> {
        if (!entry) return make_error(std::string(texts::not_registered));
        return entry->name;
    });
}

ErrorOr<std::optional<RegisteredApplication>> ApplicationPackageRegistry::find(std::string_view application_id) const {
    return with_entry(application_id,
                      [](const RegisteredApplication* entry) -> ErrorOr<std::optional<RegisteredApplication>> {
                          // An unknown id is a success holding an empty optional, so callers have
                          // two layers to check.
                          if (!entry) return std::nullopt;
                          return *entry;
                      });
}

ErrorOr<void> ApplicationPackageRegistry::replace(RegistryTable table) {
    {
        // Waits for running reads to end. Never call replace from inside a with_entry callback: a
        // thread may not lock this mutex while it already holds it.
        std::unique_lock lock(mutex_);
        table_.swap(table);
    }
    return {};  // the old table is dropped here, outside the lock
}

}  // namespace vantrel::packages
