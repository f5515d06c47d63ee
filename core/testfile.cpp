// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfile.h"

#include "atomicfile.h"
#include "bytescan.h"
#include "linereader.h"

#include <algorithm>
#include <limits>

namespace examora {

namespace {

// A run reads up to two blocks past the count, the editor's steps as far.
static_assert(kMaxTestLines <= std::numeric_limits<int>::max() - 3 * BlockLines);

// Slot k of a block: 0 info, 1 question, 2..5 the answers.
std::string& blockLine(QuestionBlockLines& block, int k) {
    if (k == 0) {
        return block.info;
    }
    if (k == 1) {
        return block.question;
    }
    return block.answers[static_cast<std::size_t>(k - 2)];
}

std::optional<FileError> readError(const std::string& path, const LineReader& reader) {
    if (reader.Error() != 0) {
        return FileError{FileError::Action::Open, path, reader.Error()};
    }
    if (reader.TooLongLine() != 0) {
        return FileError{FileError::Action::Open, path, 0, FileError::Cause::LineTooLong,
                         reader.TooLongLine()};
    }
    return std::nullopt;
}

std::optional<FileError> tooManyLines(const std::string& path, int maxLines) {
    return FileError{FileError::Action::Open, path, 0, FileError::Cause::TooManyLines,
                     static_cast<long long>(maxLines) + 1};
}

} // namespace

std::optional<FileError> OpenTestFile(const std::string& path, native::File& file) {
    if (int code = native::OpenForReading(path, file)) {
        return native::ErrorOf(FileError::Action::Open, path, code);
    }
    return std::nullopt;
}

std::optional<FileError> ReadQuestionBlockFrom(native::File& file, const std::string& path,
                                               int readPos, QuestionBlockLines& out) {
    LineReader reader(file);
    QuestionBlockLines block;
    const long long first = static_cast<long long>(readPos) - 1;
    const long long last = first + BlockLines - 1;
    long long index = 0;
    bool more = true;
    for (; more && index < first; ++index) {
        more = reader.SkipLine();
    }
    for (; more && index <= last; ++index) {
        // Before line 0 there is nothing to read; those slots stay empty.
        if (index >= 0) {
            more = reader.ReadLine(blockLine(block, static_cast<int>(index - first)));
        }
    }
    if (auto error = readError(path, reader)) {
        return error;
    }
    out = std::move(block);
    return std::nullopt;
}

std::optional<FileError> CountTestLinesFrom(native::File& file, const std::string& path,
                                            int maxLines, int& lineCount) {
    LineReader reader(file);
    int count = 0;
    bool tilde = false;
    while (reader.SkipLine(&tilde) && !tilde) {
        if (count == maxLines) {
            return tooManyLines(path, maxLines);
        }
        ++count;
    }
    if (auto error = readError(path, reader)) {
        return error;
    }
    lineCount = count;
    return std::nullopt;
}

std::optional<FileError> CountTestLines(const std::string& path, int& lineCount) {
    native::File file;
    if (auto error = OpenTestFile(path, file)) {
        return error;
    }
    return CountTestLinesFrom(file, path, kMaxTestLines, lineCount);
}

std::optional<FileError> CountTestLinesAndReadFirstBlock(const std::string& path, int& lineCount,
                                                         QuestionBlockLines& first) {
    native::File file;
    if (auto error = OpenTestFile(path, file)) {
        return error;
    }
    return CountTestLinesAndReadFirstBlockFrom(file, path, kMaxTestLines, lineCount, first);
}

std::optional<FileError> ReadQuestionBlock(const std::string& path, int readPos,
                                           QuestionBlockLines& out) {
    native::File file;
    if (auto error = OpenTestFile(path, file)) {
        return error;
    }
    return ReadQuestionBlockFrom(file, path, readPos, out);
}

std::optional<FileError> CountTestLinesAndReadFirstBlockFrom(native::File& file,
                                                             const std::string& path, int maxLines,
                                                             int& lineCount,
                                                             QuestionBlockLines& first) {
    LineReader reader(file);
    QuestionBlockLines block;
    int count = 0;
    bool counting = true;
    bool more = true;
    // The first block may run past the EndLine; the count stops at it.
    for (int k = 0; more && k < BlockLines; ++k) {
        std::string& line = blockLine(block, k);
        more = reader.ReadLine(line);
        if (more && counting) {
            if (line.find('~') != std::string::npos) {
                counting = false;
            } else if (count == maxLines) {
                return tooManyLines(path, maxLines);
            } else {
                ++count;
            }
        }
    }
    bool tilde = false;
    while (more && counting && reader.SkipLine(&tilde) && !tilde) {
        if (count == maxLines) {
            return tooManyLines(path, maxLines);
        }
        ++count;
    }
    if (auto error = readError(path, reader)) {
        return error;
    }
    lineCount = count;
    first = std::move(block);
    return std::nullopt;
}

bool SplitAnswerLine(std::string_view line, std::string& text) {
    const char* p = line.data();
    const char* const end = p + line.size();
    const char* mark = ByteScan::Find<CorrectMark>(p, end);
    if (mark == end) {
        text.assign(line.substr(std::min<std::size_t>(3, line.size())));
        return false;
    }
    // Every backquote is dropped before the answer number goes: the pieces between them are
    // taken whole, the first three bytes of what they make left out.
    text.clear();
    std::size_t number = 3;
    for (;;) {
        const auto piece = static_cast<std::size_t>(mark - p);
        const std::size_t skipped = std::min(number, piece);
        number -= skipped;
        text.append(p + skipped, piece - skipped);
        if (mark == end) {
            return true;
        }
        p = mark + 1;
        mark = ByteScan::Find<CorrectMark>(p, end);
    }
}

SplitAnswer SplitAnswerLine(std::string_view line) {
    SplitAnswer split;
    split.right = SplitAnswerLine(line, split.text);
    return split;
}

std::string_view QuestionTextOf(std::string_view line) {
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
        ++digits;
    }
    if (digits == 0 || line.substr(digits, 2) != ". ") {
        return line;
    }
    return line.substr(digits + 2);
}

std::string StripQuestionNumber(std::string_view line) {
    return std::string(QuestionTextOf(line));
}

std::string FormatQuestionBlock(int number, const Question& q) {
    std::string block;
    block.append(q.info).append("\n");
    block.append(std::to_string(number)).append(". ").append(q.question).append("\n");
    for (int k = 0; k < 4; ++k) {
        if (q.right == k) {
            block.push_back(CorrectMark);
        }
        block.push_back(static_cast<char>('1' + k));
        block.append(". ").append(q.answers[static_cast<std::size_t>(k)]).append("\n");
    }
    return block;
}

Question QuestionFromBlock(const QuestionBlockLines& block) {
    Question q;
    q.info = block.info;
    q.question = StripQuestionNumber(block.question);
    for (std::size_t k = 0; k < q.answers.size(); ++k) {
        SplitAnswer split = SplitAnswerLine(block.answers[k]);
        q.answers[k] = std::move(split.text);
        if (split.right) {
            q.right = static_cast<int>(k);
        }
    }
    return q;
}

std::optional<FileError> WriteTestFile(const std::string& path, std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16 + EndLine.size());
    for (char c : text) {
        if (c == '\n') {
            bytes.append("\r\n");
        } else {
            bytes.push_back(c);
        }
    }
    bytes.append(EndLine);
    return WriteFileAtomically(path, bytes);
}

std::optional<char> FindUnsafeTestChar(std::string_view text, bool isAnswer) {
    for (char c : text) {
        if (c == '~' || c == '\n' || c == '\x1A' || (isAnswer && c == CorrectMark)) {
            return c;
        }
    }
    return std::nullopt;
}

} // namespace examora
