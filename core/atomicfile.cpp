#include "atomicfile.h"

#include "uniquefd.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace examora {

namespace {

constexpr int kMaxLinkHops = 40; // as the kernel's own limit, so a link loop ends in ELOOP

// The file a save has to replace: the end of a chain of symbolic links, or path itself.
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
            const std::size_t slash = target.rfind('/');
            next.insert(0,
                        slash == std::string::npos ? std::string() : target.substr(0, slash + 1));
        }
        target = std::move(next);
    }
    return ELOOP;
}

std::string hexSuffix() {
    static unsigned counter = 0;
    const auto now = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    unsigned long long value = now ^ (static_cast<unsigned long long>(::getpid()) << 32) ^
                               (static_cast<unsigned long long>(++counter) * 0x9E3779B97F4A7C15ULL);
    std::string suffix;
    for (int i = 0; i < 8; ++i, value >>= 4) {
        suffix.push_back("0123456789abcdef"[value & 0xF]);
    }
    return suffix;
}

constexpr std::size_t kSuffixLength = 8;
constexpr std::string_view kTempEnding = ".tmp";

// The temporary name of a save of `name`: "." name "." eight hex digits ".tmp".
std::string tempName(const std::string& name, const std::string& suffix) {
    return "." + name + "." + suffix + std::string(kTempEnding);
}

bool isTempNameOf(std::string_view entry, const std::string& name) {
    const std::string prefix = "." + name + ".";
    if (entry.size() != prefix.size() + kSuffixLength + kTempEnding.size() ||
        !entry.starts_with(prefix) || !entry.ends_with(kTempEnding)) {
        return false;
    }
    const std::string_view suffix = entry.substr(prefix.size(), kSuffixLength);
    return suffix.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Removes the temporary files that killed saves of `name` left in folder. A save holds a lock
// on its temporary file until it is renamed or removed, so a file whose lock can be taken
// belongs to no save in progress; anything that is not a regular file is left alone.
void removeStaleTemps(const std::string& folderPath, const std::string& folder,
                      const std::string& name) {
    DIR* dir = ::opendir(folderPath.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTempNameOf(entry->d_name, name)) {
            continue;
        }
        const std::string path = folder + entry->d_name;
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat held;
        struct stat named;
        if (!fd.IsOpen() || ::fstat(fd.Get(), &held) != 0 || !S_ISREG(held.st_mode) ||
            ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        // The name must still be the file that was locked, not a newer save's.
        if (::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino) {
            ::unlink(path.c_str());
        }
    }
    ::closedir(dir);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            errno = ENOSPC; // a regular file that takes nothing is full; do not spin on it
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

std::optional<FileError> WriteFileAtomically(const std::string& path, std::string_view bytes) {
    using Action = FileError::Action;
    auto failure = [&path](Action action, int code) {
        return std::optional<FileError>(FileError{action, path, code});
    };
    if (path.empty()) {
        return failure(Action::Create, ENOENT);
    }

    std::string target;
    if (int code = resolveLinks(path, target)) {
        return failure(Action::Create, code);
    }
    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        return failure(Action::Create, errno);
    }
    if (exists && S_ISDIR(old.st_mode)) {
        return failure(Action::Create, EISDIR);
    }
    if (exists && !S_ISREG(old.st_mode)) {
        return FileError{Action::Create, path, 0, FileError::Cause::NotAFile};
    }
    // A rename would replace a file the user may not write; refuse as writing it in place would.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return failure(Action::Create, errno);
    }

    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // Keep the temporary name within NAME_MAX whatever the length of the target's name.
    const std::string name = target.substr(folder.size()).substr(0, 200);

    UniqueFd fd;
    std::string temp;
    for (int attempt = 0; attempt < 100 && !fd.IsOpen(); ++attempt) {
        temp = folder + tempName(name, hexSuffix());
        // A new file gets the usual 0666 less umask; an existing one's bits are copied below.
        const int raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw >= 0) {
            fd.Reset(raw);
            // Held until the file is renamed or removed: the mark of a save in progress. Where
            // there are no locks nobody can take it either, so nothing is cleaned up there.
            struct stat st;
            if (::flock(raw, LOCK_EX | LOCK_NB) == 0 && ::fstat(raw, &st) == 0 &&
                st.st_nlink == 0) {
                fd.Reset(); // a cleaner took it before the lock; try another name
            }
        } else if (errno != EEXIST && errno != EINTR) {
            return failure(Action::Create, errno);
        }
    }
    if (!fd.IsOpen()) {
        return failure(Action::Create, EEXIST);
    }

    auto discard = [&](Action action, int code) {
        fd.Reset();
        ::unlink(temp.c_str());
        return failure(action, code);
    };
    if (exists) {
        // Owner first: changing it may clear set-id bits that fchmod then puts back. Only root
        // can give the file away, so a refusal here is no reason to fail the save.
        if (::fchown(fd.Get(), old.st_uid, old.st_gid) != 0 && errno != EPERM) {
            return discard(Action::Write, errno);
        }
        if (::fchmod(fd.Get(), old.st_mode & 07777) != 0) {
            return discard(Action::Write, errno);
        }
    }
    if (!writeAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0) {
        return discard(Action::Write, errno);
    }
    if (::close(fd.Release()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return failure(Action::Write, code);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return failure(Action::Replace, code);
    }
    // Make the rename itself durable; the new file is already complete, so a failure here
    // changes nothing the caller could act on.
    const std::string folderPath = folder.empty() ? std::string(".") : folder;
    UniqueFd dir(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen()) {
        ::fsync(dir.Get());
    }
    removeStaleTemps(folderPath, folder, name);
    return std::nullopt;
}

} // namespace examora
