/*
 * Turns a page's dialog request into the panel's request, or into the text of the first check that
 * fails. chooser_request tests the title, the file name and the number of filters before it builds
 * anything, then has checked_filter test and convert the filters one by one.
 */
#include "sdk/dialog/file_dialog_request.h"

#include <algorithm>

#include "base/text/utf8.h"
#include "sdk/dialog/dialog_texts.h"

namespace vantrel::sdk::dialog {

namespace {

constexpr std::size_t max_title = 256;
constexpr std::size_t max_file_name = 1024;
constexpr std::size_t max_filters = 32;
constexpr std::size_t max_filter_name = 128;
constexpr std::size_t max_extensions = 64;
constexpr std::size_t max_extension = 32;

bool sound_extension(std::string_view extension) {
    // A dot inside is a compound extension ("tar.gz"); only a leading one is refused.
    return !extension.empty() && extension.size() <= max_extension && !extension.starts_with('.') &&
           extension.find_first_of("/\\") == std::string_view::npos;
}

ErrorOr<shell::desktop::FileFilter> checked_filter(const FileDialogFilter& filter) {
    // Size is measured as received but emptiness after trimming, so a name of three spaces is
    // refused although it has three bytes.
    if (filter.name.size() > max_filter_name || text::trim(filter.name).empty())
        return make_error(std::string(texts::filter_name_length));
    if (filter.extensions.empty() || filter.extensions.size() > max_extensions)
        return make_error(std::string(texts::filter_extension_count));
    shell::desktop::FileFilter out{filter.name, {}};
    for (const auto& extension : filter.extensions) {
        if (!sound_extension(extension)) return make_error(std::string(texts::filter_extension_form));
        // "png" becomes "*.png" and "tar.gz" becomes "*.tar.gz"; a leading dot would have given
        // "*..png".
        out.patterns.push_back("*." + extension);
    }
    return out;
}

// An absent value and one of nothing but blanks both end as an empty string, so the panel's
// request does not tell them apart.
std::string trimmed(const std::optional<std::string>& value) {
    return value ? std::string(text::trim(*value)) : std::string();
}

}  // namespace

ErrorOr<shell::desktop::FileChooserRequest> chooser_request(const FileDialogRequest& request) {
    // Lengths count before trimming: a title of 250 letters and 10 spaces is refused at 260 bytes,
    // though 250 would remain.
    if (request.title && request.title->size() > max_title) return make_error(std::string(texts::title_too_long));
    if (request.file_name && request.file_name->size() > max_file_name)
        return make_error(std::string(texts::file_name_too_long));
    if (request.filters.size() > max_filters) return make_error(std::string(texts::too_many_filters));
    shell::desktop::FileChooserRequest out;
    out.mode = request.mode;
    for (const auto& filter : request.filters) out.filters.push_back(TRY(checked_filter(filter)));
    out.title = trimmed(request.title);
    out.folder = trimmed(request.directory);
    out.file_name = trimmed(request.file_name);
    return out;
}

}  // namespace vantrel::sdk::dialog
