// What tells a staging folder as a run's own, what it records, and how it goes.
//
// A staging folder is made with the sticky bit, so it carries a sign of its run from the moment
// it is there. As soon as its run has locked it, the run marks it with a record named after the
// folder's identity (a copy or a look-alike of one is never taken for it), and records in it each
// folder that it makes or takes over on the way to its destination, by its identity too: a folder
// made after the recorded one went is never taken for it (folder_identity.h). Where the file
// system cannot tell folders apart so, marks and records name nothing to a later run, which
// leaves such an ended run's folders where they are. It goes in the reverse
// order: everything else in it, then its records, then its mark, then the folder itself; so
// whatever step a run is killed at, what it leaves is a marked staging folder that still records
// every folder of the run that is left, or an empty one with the sticky bit and nothing else.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "packages/application/extraction/folder_identity.h"

namespace vantrel::packages::extraction {

// The permission bits a staging folder is made with: the owner's, and the sticky bit.
inline constexpr mode_t staging_mode = S_ISVTX | S_IRWXU;

// A new name for a staging folder of the destination named `destination`: "." and that name,
// ".extracting-", then six random letters and digits.
std::string new_staging_name(const std::string& destination);

// Whether `name` is a staging folder's name, of any destination.
bool is_staging_name(std::string_view name);

// The mark of the staging folder `staging`, and the record of a folder `made` on the way.
std::string mark_name(const FolderIdentity& staging);
std::string made_record(const FolderIdentity& made);

// Writes the record `name` into the open staging folder `staging`: a new empty file, never one
// that was there and never through a link. 0, or the system's error number.
int write_record(int staging, const std::string& name);

// Whether the open staging folder `staging`, of identity `identity`, carries its mark; and
// whether it records the folder `made`. Never for an identity that is not told apart.
bool is_marked(int staging, const FolderIdentity& identity);
bool records(int staging, const FolderIdentity& made);

// Whether the open staging folder `staging`, of status `st`, unmarked, is one that a run of
// this user left empty before its mark was written or after it was removed: the sticky bit,
// the user's own, nothing in it.
bool is_empty_unmarked_staging(int staging, const struct stat& st);

// Removes the entry `name` of `folder` when it is the folder open at `held`, and only while it is
// empty.
void remove_empty_folder(int folder, const std::string& name, int held);

// The two halves of a staging folder's removal, between which the folders it records may go:
// everything in the open staging folder `staging` but its records and mark (false when some of
// it stays); then its records, its mark and the folder itself, the entry `name` of `holder`.
bool empty_staging(int staging, const FolderIdentity& identity);
void finish_staging(int holder, const std::string& name, int staging, const FolderIdentity& identity);

}  // namespace vantrel::packages::extraction
