// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "diagnostic.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace examora::formats {

// A UTF-8 text file split into lines (LF or CR LF), with the way back from a byte offset to the
// line and character column that a report names. A byte-order mark in front is skipped.
class SourceText {
  public:
    // Which way a line is found: from a list of where each line starts, for readers that walk
    // the lines; or by counting line feeds from the last place asked about, for readers that ask
    // about places further and further on (and keep no list as long as the file).
    enum class Lines { Listed, Counted };

    explicit SourceText(std::string_view bytes, Lines lines = Lines::Listed);
    // The lines of an exchange file's bytes as ExchangeTextAsUtf8 gives them (converted and out
    // as there), listed; a file that is UTF-8 throughout, the usual one, is checked and split in
    // one pass.
    SourceText(std::string_view bytes, std::string& converted, Diagnostics& out);

    std::string_view Text() const { return m_text; }
    // Listed only.
    std::size_t LineCount() const { return m_starts.size(); }
    // Line i (0-based) without its line end; listed only. Here, since the readers ask for
    // every line more than once.
    std::string_view LineAt(std::size_t i) const {
        const std::size_t start = m_starts[i];
        std::size_t end = i + 1 < m_starts.size() ? m_starts[i + 1] - 1 : m_text.size();
        if (end > start && m_text[end - 1] == '\n') {
            --end; // the last line, when the file ends with a line feed
        }
        if (end > start && m_text[end - 1] == '\r') {
            --end;
        }
        return m_text.substr(start, end - start);
    }
    std::size_t LineStart(std::size_t i) const { return m_starts[i]; }

    long long Line(std::size_t pos) const;   // 1-based
    long long Column(std::size_t pos) const; // 1-based, in characters

    // A diagnostic pointing at pos.
    Diagnostic At(std::size_t pos, Severity severity, std::string text) const;
    Diagnostic AtLine(std::size_t pos, Severity severity, std::string text) const;

  private:
    // Takes bytes as the text, without a byte-order mark, and lists its lines when listed.
    void List(std::string_view bytes);
    // Where the line of pos starts (an offset).
    std::size_t StartOf(std::size_t pos) const;

    std::string_view m_text;
    Lines m_lines;
    std::vector<std::size_t> m_starts;
    // Counted: the last place asked about, its line and where that line starts.
    mutable std::size_t m_countedTo = 0;
    mutable long long m_countedLine = 1;
    mutable std::size_t m_countedStart = 0;
};

// An exchange file's bytes as UTF-8 text, as teachers' editors save them: UTF-16 (with or
// without a byte-order mark) and Windows-1251 (bytes that are mostly no UTF-8, as Notepad saves
// them) are converted into converted, with one note in out saying so; UTF-8 is returned as it
// is. Line breaks stay where they were, so lines and columns name the same places.
std::string_view ExchangeTextAsUtf8(std::string_view bytes, std::string& converted,
                                    Diagnostics& out);

// Space, tab, CR, LF.
inline bool IsBlankByte(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// Plain loops, here since every text of every question is trimmed: the standard's
// find_first_not_of looks each character up in the set with a call of its own.
inline bool IsBlank(std::string_view line) {
    for (char c : line) {
        if (!IsBlankByte(c)) {
            return false;
        }
    }
    return true;
}
inline std::string_view Trim(std::string_view s) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && IsBlankByte(s[begin])) {
        ++begin;
    }
    while (end > begin && IsBlankByte(s[end - 1])) {
        --end;
    }
    return s.substr(begin, end - begin);
}

// Up to max characters of a UTF-8 text, for naming a question in a report.
std::string Excerpt(std::string_view utf8, std::size_t max = 40);

} // namespace examora::formats
