#include "linereader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace examora {

namespace {

constexpr char EndOfFileByte = '\x1A';

} // namespace

LineReader::LineReader(int fd) : fd_(fd), buffer_(new char[BufferSize]) {}

bool LineReader::Fill() {
    pos_ = 0;
    end_ = 0;
    if (eof_) {
        return false;
    }
    ssize_t n;
    do {
        n = ::read(fd_, buffer_.get(), BufferSize);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        if (n < 0) {
            error_ = errno;
        }
        eof_ = true;
        return false;
    }
    end_ = static_cast<std::size_t>(n);
    // Byte 1A ends the file: nothing after it is seen, and nothing more is read.
    if (const void* stop = std::memchr(buffer_.get(), EndOfFileByte, end_)) {
        end_ = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_.get());
        eof_ = true;
    }
    return end_ > 0;
}

bool LineReader::Fits(std::size_t length) {
    if (length <= MaxLineLength) {
        return true;
    }
    tooLongLine_ = linesDone_ + 1;
    eof_ = true;
    pos_ = end_ = 0;
    return false;
}

bool LineReader::ReadLine(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        if (pos_ == end_ && !Fill()) {
            linesDone_ += any ? 1 : 0;
            return any;
        }
        const char* start = buffer_.get() + pos_;
        const std::size_t available = end_ - pos_;
        const void* lf = std::memchr(start, '\n', available);
        const std::size_t length =
            lf == nullptr ? available
                          : static_cast<std::size_t>(static_cast<const char*>(lf) - start);
        // Checked before the bytes are taken, so a huge line is never held.
        if (!Fits(line.size() + length)) {
            line.clear();
            return false;
        }
        if (lf == nullptr) {
            line.append(start, available);
            pos_ = end_;
            any = true;
            continue;
        }
        line.append(start, length);
        pos_ += length + 1;
        ++linesDone_;
        // The CR may have come at the end of the previous block, so look at the line itself.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return true;
    }
}

bool LineReader::SkipLine(bool* hasTilde) {
    bool any = false;
    std::size_t lineLength = 0;
    if (hasTilde != nullptr) {
        *hasTilde = false;
    }
    for (;;) {
        if (pos_ == end_ && !Fill()) {
            linesDone_ += any ? 1 : 0;
            return any;
        }
        const char* start = buffer_.get() + pos_;
        const std::size_t available = end_ - pos_;
        const void* lf = std::memchr(start, '\n', available);
        const std::size_t length =
            lf == nullptr ? available
                          : static_cast<std::size_t>(static_cast<const char*>(lf) - start);
        // A line passed over is held to the same bound, so every reader refuses the same file.
        lineLength += length;
        if (!Fits(lineLength)) {
            return false;
        }
        if (hasTilde != nullptr && !*hasTilde && std::memchr(start, '~', length) != nullptr) {
            *hasTilde = true;
        }
        if (lf == nullptr) {
            pos_ = end_;
            any = true;
            continue;
        }
        pos_ += length + 1;
        ++linesDone_;
        return true;
    }
}

} // namespace examora
