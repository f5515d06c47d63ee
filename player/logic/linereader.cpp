// SPDX-License-Identifier: GPL-3.0-or-later
#include "linereader.h"

#include "formerror.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <climits>
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace player {

namespace {

const char* const kTooLarge = "Text exceeds memo capacity";

class LineSplitter {
  public:
    explicit LineSplitter(std::size_t capacity) : m_capacity(capacity) {}

    // Returns false once a NUL has ended the text.
    bool feed(std::string_view bytes) {
        for (const char c : bytes) {
            if (c == '\0') {
                m_ended = true;
                return false;
            }
            if (c == '\n' && m_afterCr) {
                // The CR before it already ended the line.
                m_afterCr = false;
                continue;
            }
            m_afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                endLine();
            } else {
                // Refused as soon as the line cannot fit, so a huge line is never held whole.
                if (m_lines.textLength() + m_current.size() + 3 > m_capacity)
                    throw FormError(kTooLarge);
                m_current.push_back(c);
            }
        }
        return true;
    }

    LineList finish() {
        if (!m_current.empty())
            endLine();
        return std::move(m_lines);
    }

    bool ended() const { return m_ended; }

  private:
    void endLine() {
        m_lines.append(m_current);
        m_current.clear();
        if (m_lines.textLength() > m_capacity)
            throw FormError(kTooLarge);
    }

    std::size_t m_capacity;
    LineList m_lines;
    std::string m_current;
    bool m_afterCr = false;
    bool m_ended = false;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

#ifdef _WIN32
// Only a file on a disk: a pipe would wait for a writer, a device (NUL, CON) never end. The
// UTF-8 name is widened, so the folder may have any name; others may write and replace the
// file meanwhile, as on POSIX.
std::FILE* openRegularFile(const std::string& fileName) {
    if (fileName.empty() || fileName.size() > INT_MAX)
        return nullptr;
    const int size = static_cast<int>(fileName.size());
    const int n =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, fileName.data(), size, nullptr, 0);
    if (n <= 0)
        return nullptr;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, fileName.data(), size, wide.data(), n);
    const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        return nullptr;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = ::_fdopen(fd, "rb");
    if (file == nullptr)
        ::_close(fd);
    return file;
}
#else
// Only a regular file: a FIFO with no writer would hang the opening, a device never end.
// Opened without blocking so that it can be looked at first.
std::FILE* openRegularFile(const std::string& fileName) {
    int fd;
    do {
        fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return nullptr;
    struct stat st;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr)
        ::close(fd);
    return file;
}

#endif

} // namespace

LineList SplitLines(std::string_view bytes, std::size_t capacity) {
    LineSplitter splitter(capacity);
    splitter.feed(bytes);
    return splitter.finish();
}

LineList ReadLineFile(const std::string& fileName, std::size_t capacity) {
    const std::string cannotOpen = "Cannot open file " + fileName;
    std::unique_ptr<std::FILE, FileCloser> file(openRegularFile(fileName));
    if (!file)
        throw FormError(cannotOpen);
    LineSplitter splitter(capacity);
    std::array<char, 65536> buffer;
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (!splitter.feed(std::string_view(buffer.data(), got)))
            break;
        if (got < buffer.size()) {
            if (std::ferror(file.get()))
                throw FormError(cannotOpen);
            break;
        }
    }
    return splitter.finish();
}

} // namespace player
