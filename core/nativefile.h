// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileerror.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The file-system calls the core makes, one source per system (nativefile_posix.cpp,
// nativefile_win32.cpp). Paths are the caller's bytes: UTF-8 on Windows, turned into wide
// strings only here. Every failure is an errno value; Windows codes become their POSIX twins,
// so that callers and their messages are the same on both.
namespace examora::native {

// Returned instead of an errno value for a path that names something other than a regular file
// or a folder: a FIFO, a device.
inline constexpr int kNotAFile = -1;

// The error of a failed call to this layer, named by the caller's path.
inline FileError ErrorOf(FileError::Action action, const std::string& path, int code) {
    if (code == kNotAFile) {
        return FileError{action, path, 0, FileError::Cause::NotAFile};
    }
    return FileError{action, path, code};
}

// An open file; closes it when it goes. Move-only.
class File {
  public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept : m_handle(other.m_handle) { other.m_handle = kClosed; }
    File& operator=(File&& other) noexcept {
        if (this != &other) {
            Adopt(other.m_handle);
            other.m_handle = kClosed;
        }
        return *this;
    }
    ~File() { Close(); }

    bool IsOpen() const { return m_handle != kClosed; }
    // errno of a failed close (a write the system could not finish), 0 when none.
    int Close();

    // For the system source only: a descriptor or a HANDLE.
    std::intptr_t Native() const { return m_handle; }
    void Adopt(std::intptr_t handle) {
        Close();
        m_handle = handle;
    }

  private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t m_handle = kClosed;
};

// Opens an existing file for reading in binary mode. A folder is EISDIR; anything else that is
// not a regular file is kNotAFile, found before a read could block on it or never end.
int OpenForReading(const std::string& path, File& file);

// Reads up to size bytes: the number read, 0 at the end of the file, -1 with *error set.
long long ReadSome(File& file, char* buffer, std::size_t size, int* error);

// What a save finds at its path. target is where the bytes go: on POSIX the end of a chain of
// symbolic links, on Windows the path itself.
struct SaveTarget {
    std::string target;
    bool exists = false;
    // What the replacement must keep: permission bits and owner, or Windows attribute flags.
    std::uint32_t mode = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
};

// Finds the target of a save; refuses a folder (EISDIR), a FIFO or device (kNotAFile: replacing
// it would take it away from whatever uses it) and an existing file the user may not write
// (EACCES), since replacing it would get round its protection.
int InspectSaveTarget(const std::string& path, SaveTarget& out);

// Where the folder part of path ends: the length up to and including the last separator.
std::size_t FolderPrefixLength(const std::string& path);

// Creates a new file for writing; EEXIST when the name is taken. Until it is closed it is marked
// as in use (a lock on POSIX; no sharing on Windows), so that RemoveIfStale leaves it alone.
int CreateNew(const std::string& path, File& file);

// Gives a new file what the target had (permission bits and owner; attribute flags).
int CopyAttributes(const SaveTarget& from, File& file);

// Writes all bytes; a file that takes nothing is full (ENOSPC).
int WriteAll(File& file, std::string_view bytes);

// Waits until the file's bytes are on the disk.
int FlushToDisk(File& file);

// Puts from in the place of to in one step, replacing what is there; to is unchanged on failure.
int ReplaceWith(const std::string& from, const std::string& to);

// Makes a finished replace in the folder durable, where the system needs a separate step.
void SyncFolder(const std::string& folder);

int RemoveFile(const std::string& path);

// The names in folder ("" is the current one), without "." and "..".
int ListFolder(const std::string& folder, std::vector<std::string>& names);

// Removes path if it is a regular file that no CreateNew holds open; anything else stays.
void RemoveIfStale(const std::string& path);

// A number that differs between processes, for unique temporary names.
std::uint64_t ProcessId();

// The program's arguments after its name, as UTF-8: on Windows read from the wide command line,
// since argv holds only what the ANSI code page can.
std::vector<std::string> ProgramArguments(int argc, char** argv);

enum class Stream { Output, Error };

// Writes UTF-8 text to standard output or error. A Windows console gets it through the wide
// call, so it reads right in any console code page; a windowed program first joins the console
// it was started from. Where there is none, the text goes nowhere, as with a closed stream.
void WriteText(Stream stream, std::string_view text);

} // namespace examora::native
