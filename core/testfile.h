// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileerror.h"
#include "nativefile.h"
#include "question.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace examora {

// Marks the right answer: stands in front of the answer's number.
inline constexpr char CorrectMark = '`';
// The closing line of a test file: "~Окay!" in Windows-1251. Readers only look for its tilde.
inline constexpr std::string_view EndLine = "\x7E\xCE\xEA\x61\x79\x21";

// Lines of one question block: the info line, the numbered question, four numbered answers.
inline constexpr int BlockLines = 6;

// The six lines of one question as they stand in the file, line breaks removed.
struct QuestionBlockLines {
    std::string info;
    std::string question;
    std::array<std::string, 4> answers;
};

struct SplitAnswer {
    std::string text;
    bool right = false;
};

// More lines before the EndLine make a file too large: line counts and read positions are int,
// and a reader goes up to two blocks past the count.
inline constexpr int kMaxTestLines = 2'000'000'000;

// Lines before the first line holding a tilde; with no tilde at all, every line of the file.
// More than kMaxTestLines is a TooManyLines error.
std::optional<FileError> CountTestLines(const std::string& path, int& lineCount);

// Lines p-1 .. p+4 (0-based) of the file; lines past the end are empty.
std::optional<FileError> ReadQuestionBlock(const std::string& path, int readPos,
                                           QuestionBlockLines& out);

// For operations that must open the test file before they decide whether to read it: opens
// path for reading (the error names path), and reads lines p-1 .. p+4 from file, positioned at
// its start.
std::optional<FileError> OpenTestFile(const std::string& path, native::File& file);
// The counting operations on file, positioned at the start of the file, with the bound on the
// count as a parameter: a file of more than maxLines lines is a TooManyLines error.
std::optional<FileError> CountTestLinesFrom(native::File& file, const std::string& path,
                                            int maxLines, int& lineCount);
std::optional<FileError> CountTestLinesAndReadFirstBlockFrom(native::File& file,
                                                             const std::string& path, int maxLines,
                                                             int& lineCount,
                                                             QuestionBlockLines& first);
std::optional<FileError> ReadQuestionBlockFrom(native::File& file, const std::string& path,
                                               int readPos, QuestionBlockLines& out);

// CountTestLines and the first block (read position 1) from one opening of the file.
std::optional<FileError> CountTestLinesAndReadFirstBlock(const std::string& path, int& lineCount,
                                                         QuestionBlockLines& first);

// Every backquote removed (right tells whether there was one), then the first three characters.
SplitAnswer SplitAnswerLine(std::string_view line);
// The same into text, whose room is kept for the next line; true when the line had a backquote.
bool SplitAnswerLine(std::string_view line, std::string& text);

// Not "digits. " in front: returned unchanged.
std::string StripQuestionNumber(std::string_view line);
// StripQuestionNumber without a copy: the part of line it keeps.
std::string_view QuestionTextOf(std::string_view line);

// One block, every line ending in "\n"; a right outside 0..3 marks no answer.
std::string FormatQuestionBlock(int number, const Question& q);

// The question a block holds: its question without the number, its answers split, and the
// last marked answer as the right one (-1 when none is marked).
Question QuestionFromBlock(const QuestionBlockLines& block);

// text uses "\n"; written with CR LF, then EndLine; the old file is replaced atomically.
std::optional<FileError> WriteTestFile(const std::string& path, std::string_view text);

// A character that would change how a test file reads if put into a text (a tilde anywhere;
// a backquote in an answer; LF or byte 1A anywhere); nullopt when the text is safe. A CR is
// safe: the readers drop only the one right before a line feed.
std::optional<char> FindUnsafeTestChar(std::string_view text, bool isAnswer);

} // namespace examora
