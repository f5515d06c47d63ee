// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace player {

// Reading a line by index gives at most this many characters; the box holds and shows more.
constexpr std::size_t kMaxLineLength = 4096;

// The lines of a text box, Windows-1251 bytes without line breaks.
class LineList {
  public:
    int count() const { return static_cast<int>(m_ends.size()); }
    // A line as read by index: its first 4,096 characters. Past the end (or before the start)
    // a line reads as empty rather than failing.
    std::string line(int index) const;
    // The whole line, as the box shows it.
    std::string wholeLine(int index) const;
    void append(std::string_view line);
    void clear();
    // Characters the text takes in a text box, a CR LF after every line.
    std::size_t textLength() const { return m_chars.size() + 2 * m_ends.size(); }

  private:
    // One buffer and end offsets: a file of many short lines stays small in memory.
    std::string m_chars;
    std::vector<std::size_t> m_ends;
};

} // namespace player
