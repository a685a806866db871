// What an application asks a file dialog to be, as its page sends it, and the checks it must
// pass before a panel is shown. All lengths are byte lengths of the text as received.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/json/record.h"
#include "base/json/variants.h"
#include "shell/desktop/dialogs/file_chooser_request.h"

namespace vantrel::sdk::dialog {

using FileDialogMode = shell::desktop::FileChooserMode;

struct FileDialogFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the leading dot: "png", "tar.gz"
};

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::open_file;
    std::optional<std::string> title;
    std::optional<std::string> directory;  // not expanded, not looked at
    std::optional<std::string> file_name;
    std::vector<FileDialogFilter> filters;
};

// The panel of a request that passes the checks: title, folder and proposed name trimmed (left
// out when nothing is left), each filter under its name as received with a pattern per
// extension. The first failed check gives its text.
ErrorOr<shell::desktop::FileChooserRequest> chooser_request(const FileDialogRequest& request);

}  // namespace vantrel::sdk::dialog

template <>
struct vantrel::json::Variants<vantrel::sdk::dialog::FileDialogMode> {
    using M = vantrel::sdk::dialog::FileDialogMode;
    static constexpr std::array<std::pair<std::string_view, M>, 5> values{{{"openFile", M::open_file},
                                                                          {"openFiles", M::open_files},
                                                                          {"openFolder", M::open_folder},
                                                                          {"openFolders", M::open_folders},
                                                                          {"saveFile", M::save_file}}};
};

template <>
struct vantrel::json::Record<vantrel::sdk::dialog::FileDialogFilter> {
    using F = vantrel::sdk::dialog::FileDialogFilter;
    static constexpr std::string_view name = "FileDialogFilter";
    static constexpr auto fields =
        std::make_tuple(required("name", &F::name), required("extensions", &F::extensions));
};

template <>
struct vantrel::json::Record<vantrel::sdk::dialog::FileDialogRequest> {
    using R = vantrel::sdk::dialog::FileDialogRequest;
    static constexpr std::string_view name = "FileDialogRequest";
    static constexpr auto fields =
        std::make_tuple(required("mode", &R::mode), optional("title", &R::title), optional("directory", &R::directory),
                        optional("fileName", &R::file_name), defaulted("filters", &R::filters));
};
