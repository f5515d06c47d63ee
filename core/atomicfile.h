// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileerror.h"

#include <optional>
#include <string>
#include <string_view>

namespace examora {

// Replaces the file at path with exactly these bytes (no line-end translation): temp file in the
// same folder, write, flush to the disk, one rename over the target (MoveFileExW on Windows);
// keeps the target's permission bits and owner (attribute flags on Windows); follows a symbolic
// link to its target on POSIX; on any failure the old file is untouched, the temp file removed,
// and the FileError names the user's path and errno. A save that succeeds removes the temp files
// that killed saves of the same target left beside it.
std::optional<FileError> WriteFileAtomically(const std::string& path, std::string_view bytes);

} // namespace examora
