// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bytescan.h"
#include "nativefile.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace examora {

// Splits a file into lines by the text-mode rules of test files: LF ends a line, a CR right
// before it is dropped (a CR elsewhere stays), byte 1A ends the file, the last line needs no LF.
// RecordAnswer re-reads the file from its first line for every answer, so this reads in large
// blocks, finds line ends with memchr and never copies a line it only passes over.
// A line longer than kMaxLineLength (CR included) ends the file with TooLongLine set.
class LineReader {
  public:
    // Bytes asked of each read(); large enough that a block re-read costs few system calls.
    static constexpr std::size_t kBufferSize = std::size_t{256} * 1024;
    // A longer line makes the file malformed: far above any real test, far below the memory
    // that holding it would take.
    static constexpr std::size_t kMaxLineLength = std::size_t{64} << 20;

    explicit LineReader(native::File& file);

    // The next line, without its line end; false when the file holds no more lines.
    bool ReadLine(std::string& line);
    // ReadLine without a copy: line points into the reader's buffer until the next read, or into
    // room when the line came in more than one read.
    bool ReadLineInPlace(std::string_view& line, std::string& room) {
        if (TakeLineInBuffer(line)) {
            room.clear();
            return true;
        }
        return ReadLineAcross(line, room);
    }
    // The next line when it stands whole in the buffer, the usual case, taken here without a
    // call: line points into the buffer until the next read. False, taking nothing, when the
    // buffer has to be read again first (ReadLineInPlace does that), so that a caller holding
    // lines from the buffer knows when to copy them.
    bool TakeLineInBuffer(std::string_view& line) {
        const char* const start = m_buffer.get() + m_pos;
        const char* const end = m_buffer.get() + m_end;
        const char* const lf = ByteScan::Find<'\n'>(start, end);
        if (lf == end) {
            return false;
        }
        m_pos += static_cast<std::size_t>(lf - start) + 1;
        ++m_linesDone;
        line = std::string_view(start, static_cast<std::size_t>(lf - start));
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        return true;
    }
    // Passes over the next line; false when the file holds no more lines. When hasTilde is given
    // it tells whether the line holds a tilde.
    bool SkipLine(bool* hasTilde = nullptr);

    // errno of a failed read, 0 when none. A failed read ends the file for the reader.
    int Error() const { return m_error; }
    // The line (from 1) found longer than kMaxLineLength, 0 when none; it ends the file too.
    long long TooLongLine() const { return m_tooLongLine; }

  private:
    // ReadLineInPlace of a line that reaches past the buffer.
    bool ReadLineAcross(std::string_view& line, std::string& room);
    bool Fill();
    // Counts one more line of `length` bytes so far; false, ending the file, when too long.
    bool Fits(std::size_t length);

    native::File& m_file;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    int m_error = 0;
    long long m_linesDone = 0;
    long long m_tooLongLine = 0;
};

} // namespace examora
