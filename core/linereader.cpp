// SPDX-License-Identifier: GPL-3.0-or-later
#include "linereader.h"

#include "bytescan.h"

#include <cstring>

namespace examora {

namespace {

constexpr char kEndOfFileByte = '\x1A';

} // namespace

LineReader::LineReader(native::File& file) : m_file(file), m_buffer(new char[kBufferSize]) {}

bool LineReader::Fill() {
    m_pos = 0;
    m_end = 0;
    if (m_eof) {
        return false;
    }
    const long long n = native::ReadSome(m_file, m_buffer.get(), kBufferSize, &m_error);
    if (n <= 0) {
        m_eof = true;
        return false;
    }
    m_end = static_cast<std::size_t>(n);
    // Byte 1A ends the file: nothing after it is seen, and nothing more is read.
    if (const void* stop = std::memchr(m_buffer.get(), kEndOfFileByte, m_end)) {
        m_end = static_cast<std::size_t>(static_cast<const char*>(stop) - m_buffer.get());
        m_eof = true;
    }
    return m_end > 0;
}

bool LineReader::Fits(std::size_t length) {
    if (length <= kMaxLineLength) {
        return true;
    }
    m_tooLongLine = m_linesDone + 1;
    m_eof = true;
    m_pos = m_end = 0;
    return false;
}

bool LineReader::ReadLine(std::string& line) {
    std::string_view text;
    const bool more = ReadLineInPlace(text, line);
    if (text.data() == line.data()) {
        line.resize(text.size());
    } else {
        line.assign(text);
    }
    return more;
}

bool LineReader::ReadLineAcross(std::string_view& line, std::string& room) {
    room.clear();
    line = {};
    bool any = false;
    for (;;) {
        if (m_pos == m_end && !Fill()) {
            m_linesDone += any ? 1 : 0;
            line = room;
            return any;
        }
        const char* start = m_buffer.get() + m_pos;
        const std::size_t available = m_end - m_pos;
        const char* lf = ByteScan::Find<'\n'>(start, start + available);
        const auto length = static_cast<std::size_t>(lf - start);
        // Checked before the bytes are taken, so a huge line is never held.
        if (!Fits(room.size() + length)) {
            room.clear();
            return false;
        }
        if (length == available) {
            room.append(start, available);
            m_pos = m_end;
            any = true;
            continue;
        }
        m_pos += length + 1;
        ++m_linesDone;
        if (room.empty()) {
            line = std::string_view(start, length);
        } else {
            room.append(start, length);
            line = room;
        }
        // The CR may have come at the end of the previous block, so look at the line itself.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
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
        if (m_pos == m_end && !Fill()) {
            m_linesDone += any ? 1 : 0;
            return any;
        }
        const char* start = m_buffer.get() + m_pos;
        const std::size_t available = m_end - m_pos;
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
            m_pos = m_end;
            any = true;
            continue;
        }
        m_pos += length + 1;
        ++m_linesDone;
        return true;
    }
}

} // namespace examora
