// The skills bundled with the program: each ZIP archive "<skill>.zip" in the bundled skills
// folder is unpacked into <session>/.codex/skills/<skill>.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::tov {

// The skill an archive name stands for: the name less its extension, which must be "zip"
// exactly (after a "." that does not start the name). None for other names and for a stem that
// is not UTF-8 or is blank.
std::optional<std::string> skill_archive_stem(std::string_view file_name);
// Whether a stem names one folder inside the skills folder: not "." or "..", no "/". Archives
// with other stems are skipped with a warning.
bool is_skill_folder_name(std::string_view stem);

// Does nothing when `bundled_folder` is not a folder. Otherwise each skill archive in it, in
// the order the folder lists them, replaces the skill's folder: what an earlier run unpacked
// there is removed first (a plain file in its place too), other folders stay. An archive whose
// entries lie in a top folder named after the skill unpacks like one whose entries lie at its
// top. Entries are checked before anything is unpacked: a name that leaves the skill folder
// fails the run with "skill archive <archive> contains an invalid entry path". Files get
// 0666 less the umask; symbolic links are refused; each file stops at its declared size.
ErrorOr<void> unpack_bundled_skills(const std::filesystem::path& bundled_folder,
                                    const std::filesystem::path& session_folder);

}  // namespace vantrel::tov
