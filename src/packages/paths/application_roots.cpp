/*
 * Works out the application folders: the user's own is built from the data home, and the list puts
 * it after the fixed system root.
 */
#include "packages/paths/application_roots.h"

#include "base/paths/xdg.h"

namespace vantrel::packages {

ErrorOr<std::filesystem::path> user_applications_dir() {
    const auto data = paths::data_home();
    // A relative data home is refused, as it would depend on the current directory.
    if (data.empty() || !data.is_absolute())
        return make_error("the operating system did not provide a local application data directory");
    return data / "Vantrel" / "applications";
}

ErrorOr<std::vector<std::filesystem::path>> application_roots() {
    // Without a user folder the whole call fails, even though the system root is known.
    const auto user = TRY(user_applications_dir());
    std::vector<std::filesystem::path> roots{std::filesystem::path(kSystemApplicationsRoot)};
    if (user != roots.front()) roots.push_back(user);
    return roots;
}

}  // namespace vantrel::packages
