#include "sdk/fs/path_expansion.h"

#include "base/paths/xdg.h"
#include "base/text/utf8.h"
#include "sdk/fs/fs_texts.h"
#include "sdk/fs/system_path.h"
#include "sdk/fs/variable_expansion.h"

namespace vantrel::sdk::fs {

namespace {

// "~" or "~/..." with the home folder in place of the "~"; the text as it is when there is no
// home folder or it is not UTF-8.
std::string expand_home(std::string text) {
    if (text != "~" && !text.starts_with("~/")) return text;
    const std::string home = paths::home_dir().string();
    if (home.empty() || !text::is_valid_utf8(home)) return text;
    return home + text.substr(1);
}

}  // namespace

ErrorOr<std::string> expand_application_path(const packages::ApplicationPackageRegistry& registry,
                                             std::string_view application_id, std::string_view text) {
    if (text::is_blank(text)) return make_error(std::string(texts::empty_path));
    const std::string lenient = expand_variables_leniently(text);
    std::string expanded = lenient;
    if (lenient.find('$') != std::string::npos) {
        auto strict = expand_variables_strictly(lenient);
        if (!strict) return make_error(texts::expansion_failed(strict.error().message));
        expanded = std::move(*strict);
    }
    // A "~" that only the strict pass brought to the front stays as it is.
    if (lenient.starts_with('~')) expanded = expand_home(std::move(expanded));
    if (expanded.starts_with('/')) return expanded;
    return join_path(TRY(registry.package_root(application_id)).string(), expanded);
}

}  // namespace vantrel::sdk::fs
