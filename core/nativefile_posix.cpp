// SPDX-License-Identifier: GPL-3.0-or-later
#include "nativefile.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace examora::native {

namespace {

constexpr int kMaxLinkHops = 40; // as the kernel's own limit, so a link loop ends in ELOOP

int descriptorOf(const File& file) {
    return static_cast<int>(file.Native());
}

int resolveLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return 0; // a missing or unusable target is reported by the steps that need it
        }
        std::vector<char> link(static_cast<std::size_t>(st.st_size) + 256);
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) {
            return errno;
        }
        if (static_cast<std::size_t>(n) == link.size()) {
            return ENAMETOOLONG;
        }
        std::string next(link.data(), static_cast<std::size_t>(n));
        if (!next.empty() && next.front() != '/') {
            next.insert(0, target.substr(0, FolderPrefixLength(target)));
        }
        target = std::move(next);
    }
    return ELOOP;
}

} // namespace

int File::Close() {
    if (m_handle == kClosed) {
        return 0;
    }
    const int fd = static_cast<int>(m_handle);
    m_handle = kClosed;
    return ::close(fd) == 0 ? 0 : errno;
}

int OpenForReading(const std::string& path, File& file) {
    // Without O_NONBLOCK a FIFO with no writer would hang here before it could be refused.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return errno;
    }
    File opened;
    opened.Adopt(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        return errno;
    }
    if (S_ISDIR(st.st_mode)) {
        return EISDIR;
    }
    // A device or FIFO has no end to count to (/dev/zero) or blocks the window.
    if (!S_ISREG(st.st_mode)) {
        return kNotAFile;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return errno;
    }
    file = std::move(opened);
    return 0;
}

long long ReadSome(File& file, char* buffer, std::size_t size, int* error) {
    ssize_t n;
    do {
        n = ::read(descriptorOf(file), buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        *error = errno;
    }
    return n;
}

int InspectSaveTarget(const std::string& path, SaveTarget& out) {
    if (int code = resolveLinks(path, out.target)) {
        return code;
    }
    struct stat old;
    out.exists = ::stat(out.target.c_str(), &old) == 0;
    if (!out.exists) {
        return errno == ENOENT ? 0 : errno;
    }
    if (S_ISDIR(old.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(old.st_mode)) {
        return kNotAFile;
    }
    // A rename would replace a file the user may not write; refuse as writing it in place would.
    if (::faccessat(AT_FDCWD, out.target.c_str(), W_OK, AT_EACCESS) != 0) {
        return errno;
    }
    out.mode = old.st_mode & 07777;
    out.owner = old.st_uid;
    out.group = old.st_gid;
    return 0;
}

std::size_t FolderPrefixLength(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

int CreateNew(const std::string& path, File& file) {
    int fd;
    do {
        // The usual 0666 less umask; an existing file's bits are copied afterwards.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return errno;
    }
    File created;
    created.Adopt(fd);
    // Held until the file is renamed or removed: the mark of a save in progress. Where there are
    // no locks nobody can take it either, so nothing is cleaned up there.
    struct stat st;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 0) {
        return EEXIST; // a cleaner took it before the lock; try another name
    }
    file = std::move(created);
    return 0;
}

int CopyAttributes(const SaveTarget& from, File& file) {
    if (!from.exists) {
        return 0;
    }
    // Owner first: changing it may clear set-id bits that fchmod then puts back. Only root
    // can give the file away, so a refusal here is no reason to fail the save.
    if (::fchown(descriptorOf(file), from.owner, from.group) != 0 && errno != EPERM) {
        return errno;
    }
    if (::fchmod(descriptorOf(file), static_cast<mode_t>(from.mode)) != 0) {
        return errno;
    }
    return 0;
}

int WriteAll(File& file, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(descriptorOf(file), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return ENOSPC; // a regular file that takes nothing is full; do not spin on it
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int FlushToDisk(File& file) {
    return ::fsync(descriptorOf(file)) == 0 ? 0 : errno;
}

int ReplaceWith(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void SyncFolder(const std::string& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int ListFolder(const std::string& folder, std::vector<std::string>& names) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return errno;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(dir);
    return 0;
}

void RemoveIfStale(const std::string& path) {
    File file;
    file.Adopt(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat held;
    struct stat named;
    if (!file.IsOpen() || ::fstat(descriptorOf(file), &held) != 0 || !S_ISREG(held.st_mode) ||
        ::flock(descriptorOf(file), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    // The name must still be the file that was locked, not a newer save's.
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
        ::unlink(path.c_str());
    }
}

std::uint64_t ProcessId() {
    return static_cast<std::uint64_t>(::getpid());
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void WriteText(Stream stream, std::string_view text) {
    std::FILE* out = stream == Stream::Output ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

} // namespace examora::native
