// SPDX-License-Identifier: GPL-3.0-or-later
#include "nativefile.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>

namespace examora::native {

namespace {

// Kept by a save, as the permission bits are elsewhere; read-only is refused before.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

HANDLE handleOf(const File& file) {
    return reinterpret_cast<HANDLE>(file.Native());
}

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// UTF-8 to UTF-16; false for bytes that are not UTF-8.
bool widen(const std::string& path, std::wstring& out) {
    out.clear();
    if (path.empty()) {
        return true;
    }
    if (path.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    const int size = static_cast<int>(path.size());
    const int n =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (n <= 0) {
        return false;
    }
    out.resize(static_cast<std::size_t>(n));
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, out.data(), n);
    return true;
}

// UTF-16 to UTF-8; Windows names are always valid UTF-16 apart from lone surrogates, which
// become U+FFFD.
std::string narrow(const wchar_t* text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) {
        return std::string();
    }
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back(); // the terminating NUL
    return out;
}

// A missing path whose folder part runs through a regular file: POSIX calls that ENOTDIR.
bool runsThroughAFile(const std::wstring& path) {
    std::size_t end = path.size();
    while (end > 0) {
        while (end > 0 && !isSeparator(path[end - 1])) {
            --end;
        }
        while (end > 0 && isSeparator(path[end - 1])) {
            --end;
        }
        if (end == 0 || path[end - 1] == L':') {
            return false;
        }
        const DWORD attributes = ::GetFileAttributesW(path.substr(0, end).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        }
    }
    return false;
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The errno value a POSIX system gives for the same failure; path tells apart the cases that
// Windows reports with one code.
int errnoOf(DWORD code, const std::wstring& path = std::wstring()) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
        return !path.empty() && runsThroughAFile(path) ? ENOTDIR : ENOENT;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_ACCESS_DENIED:
        // Windows refuses to open a folder as a file; POSIX says what it is.
        return !path.empty() && isFolder(path) ? EISDIR : EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return EBUSY; // open in another program; POSIX has no such refusal
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    default:
        return EIO;
    }
}

// A file open in another program that did not share delete access: Windows then refuses to
// replace it and says only "access denied".
bool isOpenWithoutDeleteSharing(const std::wstring& path) {
    const HANDLE handle =
        ::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

int lastErrno(const std::wstring& path = std::wstring()) {
    return errnoOf(::GetLastError(), path);
}

} // namespace

int File::Close() {
    if (m_handle == kClosed) {
        return 0;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(m_handle);
    m_handle = kClosed;
    return ::CloseHandle(handle) ? 0 : lastErrno();
}

int OpenForReading(const std::string& path, File& file) {
    std::wstring wide;
    if (!widen(path, wide)) {
        return EILSEQ;
    }
    if (wide.empty()) {
        return ENOENT;
    }
    // Others may go on reading and writing the file while it is read, and delete it or rename it
    // away to put another in its place, as editors save. Renaming another file straight over it
    // is refused while it is open by Wine and Windows before the POSIX rename of Windows 10.
    const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return lastErrno(wide);
    }
    File opened;
    opened.Adopt(reinterpret_cast<std::intptr_t>(handle));
    // NUL, CON, COM1 or a pipe: no end to count to, or a read that waits for ever.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        return kNotAFile;
    }
    file = std::move(opened);
    return 0;
}

long long ReadSome(File& file, char* buffer, std::size_t size, int* error) {
    DWORD read = 0;
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(handleOf(file), buffer, ask, &read, nullptr)) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) {
            return 0;
        }
        *error = errnoOf(code);
        return -1;
    }
    return static_cast<long long>(read);
}

int InspectSaveTarget(const std::string& path, SaveTarget& out) {
    std::wstring wide;
    if (!widen(path, wide)) {
        return EILSEQ;
    }
    out.target = path;
    out.exists = false;
    // Opened only to look at it; backup semantics open a folder too.
    const HANDLE handle = ::CreateFileW(
        wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const int code = lastErrno(wide);
        return code == ENOENT ? 0 : code;
    }
    File probe;
    probe.Adopt(reinterpret_cast<std::intptr_t>(handle));
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        return kNotAFile;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info)) {
        return lastErrno();
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return EISDIR;
    }
    // Moving over a read-only file would get round its protection.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        return EACCES;
    }
    out.exists = true;
    out.mode = info.dwFileAttributes & kKeptAttributes;
    return 0;
}

std::size_t FolderPrefixLength(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos) {
        return slash + 1;
    }
    // "C:name" lies in the current folder of drive C.
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

int CreateNew(const std::string& path, File& file) {
    std::wstring wide;
    if (!widen(path, wide)) {
        return EILSEQ;
    }
    // No sharing: nobody opens, or removes, the file while it is being written.
    const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return lastErrno(wide);
    }
    file.Adopt(reinterpret_cast<std::intptr_t>(handle));
    return 0;
}

int CopyAttributes(const SaveTarget& from, File& file) {
    if (!from.exists || from.mode == 0) {
        return 0;
    }
    FILE_BASIC_INFO info{}; // zero times: leave them as they are
    info.FileAttributes = from.mode;
    return ::SetFileInformationByHandle(handleOf(file), FileBasicInfo, &info, sizeof info)
               ? 0
               : lastErrno();
}

int WriteAll(File& file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handleOf(file), bytes.data(), ask, &written, nullptr)) {
            return lastErrno();
        }
        if (written == 0) {
            return ENOSPC;
        }
        bytes.remove_prefix(written);
    }
    return 0;
}

int FlushToDisk(File& file) {
    return ::FlushFileBuffers(handleOf(file)) ? 0 : lastErrno();
}

int ReplaceWith(const std::string& from, const std::string& to) {
    std::wstring wideFrom;
    std::wstring wideTo;
    if (!widen(from, wideFrom) || !widen(to, wideTo)) {
        return EILSEQ;
    }
    // Write-through: the call returns once the new name is on the disk.
    if (::MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_ACCESS_DENIED && isOpenWithoutDeleteSharing(wideTo)) {
        return EBUSY;
    }
    return errnoOf(code, wideTo);
}

void SyncFolder(const std::string&) {
    // MOVEFILE_WRITE_THROUGH has done it.
}

int RemoveFile(const std::string& path) {
    std::wstring wide;
    if (!widen(path, wide)) {
        return EILSEQ;
    }
    return ::DeleteFileW(wide.c_str()) ? 0 : lastErrno(wide);
}

int ListFolder(const std::string& folder, std::vector<std::string>& names) {
    std::wstring pattern;
    if (!widen(folder, pattern)) {
        return EILSEQ;
    }
    pattern += L'*';
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        return lastErrno();
    }
    do {
        const std::wstring_view name = data.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(narrow(data.cFileName));
        }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return 0;
}

void RemoveIfStale(const std::string& path) {
    std::wstring wide;
    if (!widen(path, wide)) {
        return;
    }
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return;
    }
    // A save in progress holds its file without sharing, so this fails for it.
    ::DeleteFileW(wide.c_str());
}

std::vector<std::string> ProgramArguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(narrow(wide[i]));
    }
    ::LocalFree(wide);
    return arguments;
}

void WriteText(Stream stream, std::string_view text) {
    const DWORD which = stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    HANDLE out = ::GetStdHandle(which);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        // A windowed program has no standard handles unless they were redirected.
        static const HANDLE console = [] {
            if (!::AttachConsole(ATTACH_PARENT_PROCESS) &&
                ::GetLastError() != ERROR_ACCESS_DENIED) {
                return INVALID_HANDLE_VALUE;
            }
            return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
        }();
        out = console;
    }
    if (out == INVALID_HANDLE_VALUE || text.empty() || text.size() > INT_MAX) {
        return;
    }
    DWORD mode = 0;
    DWORD written = 0;
    if (::GetConsoleMode(out, &mode)) {
        std::wstring wide;
        const int size = static_cast<int>(text.size());
        const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
        wide.resize(static_cast<std::size_t>(n));
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
        ::WriteConsoleW(out, wide.data(), static_cast<DWORD>(n), &written, nullptr);
    } else {
        // A file or a pipe gets the UTF-8 bytes as they are.
        ::WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

std::uint64_t ProcessId() {
    return ::GetCurrentProcessId();
}

} // namespace examora::native
