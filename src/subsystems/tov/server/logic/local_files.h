// The local file operations that client pages ask for, in one include: the tree listing,
// reads, saves, removal, opening, and the decoding every request path goes through.
#pragma once

#include "subsystems/tov/server/logic/file_reads.h"
#include "subsystems/tov/server/logic/file_saves.h"
#include "subsystems/tov/server/logic/file_tree.h"
#include "subsystems/tov/server/logic/path_opening.h"
#include "subsystems/tov/server/logic/path_removal.h"
#include "subsystems/tov/server/logic/request_path.h"
