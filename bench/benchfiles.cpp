// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchfiles.h"

#include "linereader.h"
#include "question.h"
#include "testfile.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace examora::bench {

namespace {

class Folder {
  public:
    Folder() {
        std::string pattern = "/tmp/examora-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& Path() const { return m_path; }

  private:
    std::string m_path;
};

} // namespace

const std::string& BenchFolder() {
    static const Folder folder;
    return folder.Path();
}

std::string GeneratedTestText(int questions) {
    std::string text;
    for (int n = 1; n <= questions; ++n) {
        const std::string tag = std::to_string(n);
        std::string question = "\xD1\xEA\xEE\xEB\xFC\xEA\xEE how much is ";
        question.append(tag).append(" + ").append(tag).append(" = ...?");
        text += FormatQuestionBlock(n, {"\xC2\xFB\xE1\xE5\xF0\xE8\xF2\xE5 one answer, block " + tag,
                                        question,
                                        {"answer " + tag, "answer " + std::to_string(2 * n),
                                         "answer three " + tag, "\xF7\xE5\xF2\xFB\xF0\xE5 " + tag},
                                        n % 4});
    }
    return text;
}

std::size_t ReadLinePrefix(const std::string& path, long long lines, char* buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t found = 0;
    while (found < static_cast<std::size_t>(lines)) {
        const ssize_t n = ::read(fd, buffer, LineReader::kBufferSize);
        if (n <= 0) {
            break;
        }
        const char* p = buffer;
        const char* end = buffer + n;
        while (found < static_cast<std::size_t>(lines)) {
            const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (lf == nullptr) {
                break;
            }
            ++found;
            p = static_cast<const char*>(lf) + 1;
        }
    }
    ::close(fd);
    return found;
}

} // namespace examora::bench
