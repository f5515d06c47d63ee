// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace examora::formats {

enum class Severity { Error, Warning, Note };

// One finding about a place in a file. Windows and the tool only show these; the format code
// never prints. text is UTF-8.
struct Diagnostic {
    // 64 bits: a file of more than 2^31 lines, or such a line, still counts right.
    long long line = 0;   // 1-based; 0 for the file as a whole
    long long column = 0; // 1-based character column; 0 when the finding is about the whole line
    Severity severity = Severity::Error;
    std::string text;
};

using Diagnostics = std::vector<Diagnostic>;

// "ошибка", "предупреждение", "замечание".
std::string_view SeverityWord(Severity severity);

// "FILE:LINE:COLUMN: ошибка: text", the form editors and terminals jump to; the parts that are 0
// are left out.
std::string FormatDiagnostic(std::string_view file, const Diagnostic& d);

bool HasErrors(const Diagnostics& diagnostics);

// Warnings and notes that one cause gives for question after question (the same words but for
// what they quote and their numbers) are shown the first shown times; the rest become one line with
// their count and lines. Errors, which each name a question left out, all stay.
void SummariseRepeats(Diagnostics& diagnostics, int shown = 3);

// SummariseRepeats for findings that come one by one, holding only what it keeps: the same
// report from Finish as SummariseRepeats over all of them in the order of Add.
class RepeatSummary {
  public:
    explicit RepeatSummary(int shown = 3) : m_shown(shown) {}
    void Add(Diagnostic d);
    // Add for a warning or note of a kind its maker names (a number of its own): one that the
    // same words make question after question, quoting texts without « or ». The first of a
    // kind tells the summary its cause.
    void Add(Diagnostic d, int kind);
    // Whether a finding of kind is still to be made and given to Add; false when it has been
    // counted, at line, as one more of those summarised, so that its text need not be made.
    bool Wants(int kind, long long line, Severity severity);
    Diagnostics Finish();

  private:
    struct Repeats {
        int seen = 0;
        long long first = 0; // the line of the first finding left out
        long long last = 0;
        std::size_t summary = 0; // where its summary line stands among the kept
    };
    void Hide(Repeats& r, long long line, Severity severity);

    int m_shown;
    Diagnostics m_kept;
    std::unordered_map<std::string, Repeats> m_repeats;
    std::unordered_map<int, Repeats*> m_kinds; // into m_repeats, whose nodes stay where they are
};

} // namespace examora::formats
