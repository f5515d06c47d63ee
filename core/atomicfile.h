// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileerror.h"
#include "nativefile.h"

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

// The same save made piece by piece, for files written as they are made: Begin makes the
// temporary file, Write adds to it, Commit puts it in the target's place. Until Commit
// succeeds the old file is untouched; a failed call, Discard or the end of the object removes
// the temporary file.
class AtomicFile {
  public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    std::optional<FileError> Begin(const std::string& path);
    std::optional<FileError> Write(std::string_view bytes);
    std::optional<FileError> Commit();
    void Discard();

    bool IsOpen() const { return m_file.IsOpen(); }

  private:
    std::optional<FileError> Failure(FileError::Action action, int code) const;

    std::string m_path; // as the caller named it, for the errors
    std::string m_target;
    std::string m_folder;
    std::string m_name;
    std::string m_temp; // empty when there is none to remove
    native::File m_file;
};

} // namespace examora
