// Removing a tree of files through file descriptors, so that no symbolic link is ever followed:
// a link is removed itself, and a folder that is swapped for a link while the removal runs is
// not entered. Only what is inside the folder given by its descriptor is ever touched.
#pragma once

#include <functional>
#include <string_view>

#include "base/error.h"

namespace vantrel::fs {

// Removes the entry `name` of the open folder `folder`; when it is a folder, everything in it
// first. The error is the system's, of the first step that failed (the removal stops there).
ErrorOr<void> remove_tree_at(int folder, const char* name);

// Removes everything in the open folder `folder`, except the entries at its top whose names
// `spared` holds to (all, when it is empty). The error is the system's, of the first step that
// failed.
ErrorOr<void> remove_contents(int folder, const std::function<bool(std::string_view)>& spared);
// The same, sparing only the entry named `spared` when one is given.
ErrorOr<void> remove_contents(int folder, std::string_view spared = {});

}  // namespace vantrel::fs
