#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace player {

// The lines of a text box, Windows-1251 bytes without line breaks.
class LineList {
  public:
    int count() const { return static_cast<int>(ends_.size()); }
    // Past the end (or before the start) a line reads as empty rather than failing.
    std::string line(int index) const;
    void append(std::string_view line);
    void clear();
    // Characters the text takes in a text box, a CR LF after every line.
    std::size_t textLength() const { return chars_.size() + 2 * ends_.size(); }

  private:
    // One buffer and end offsets: a file of many short lines stays small in memory.
    std::string chars_;
    std::vector<std::size_t> ends_;
};

} // namespace player
