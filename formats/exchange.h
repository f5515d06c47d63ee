// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "diagnostic.h"
#include "fileerror.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace examora::formats {

// One question on its way between a test file and another format. Texts are Windows-1251, one
// line each, without the question number or the answer prefixes.
struct ExchangeQuestion {
    std::string info;
    std::string question;
    std::array<std::string, 4> answers;
    std::array<bool, 4> right{};
    long long line = 0; // where the question starts in its source (a test file: its info line)
    // 1-based column where each text starts in its line (info, question, answers 1..4), so that
    // a character in it can be pointed at; test files only.
    std::array<int, 6> column{1, 1, 1, 1, 1, 1};

    int RightCount() const;
};

// A question's texts as the writers take them: views into an ExchangeQuestion, or into the lines
// of a test file while it is read, so that an export copies no text before it converts it.
struct QuestionView {
    std::string_view info;
    std::string_view question;
    std::array<std::string_view, 4> answers;
    std::array<bool, 4> right{};
    long long line = 0;
    std::array<int, 6> column{1, 1, 1, 1, 1, 1};

    QuestionView() = default;
    explicit QuestionView(const ExchangeQuestion& q);
    int RightCount() const;
};

// What an import or an export carried over, and what it could not.
struct Conversion {
    std::vector<ExchangeQuestion> questions; // import: the questions that will be written
    std::string text;                        // export: the UTF-8 text to be written
    Diagnostics diagnostics;
    int found = 0;   // questions seen in the source
    int written = 0; // questions carried over
    // While an export runs question by question: the summary its findings go to once each
    // question is made, so that a writer can count a finding the summary will not show instead
    // of making it (AddRepeating).
    RepeatSummary* repeats = nullptr;
    // Where a writer makes one question before it goes into text: it only grows, so that the
    // room is not cleared for every question as making it at the end of text would.
    std::string room;
};

// The test-file text of the questions, numbered 1..N afresh: blocks from FormatQuestionBlock
// with every marked answer marked.
std::string TestTextOf(const std::vector<ExchangeQuestion>& questions);

// The questions of a test file in one pass, as every reader takes them apart (lines up to the
// first one with a tilde, six to a block). An incomplete last block is reported and left out.
std::optional<FileError> ReadTestQuestions(const std::string& path, Conversion& out);

// What a reader does with each question it carries over, when it does not keep them.
using QuestionSink = std::function<void(ExchangeQuestion&&)>;

// ReadTestQuestions handing each question to each as it is read instead of keeping it; the
// views hold only while each runs.
using QuestionViewSink = std::function<void(const QuestionView&)>;
std::optional<FileError> ReadTestQuestionViews(const std::string& path, Conversion& out,
                                               const QuestionViewSink& each);

// The whole file; the error names path.
std::optional<FileError> ReadFileBytes(const std::string& path, std::string& bytes);

// A SameFile error when target is the file source (both UTF-8 paths), under any name; checked
// before a conversion writes, so that it never replaces what it reads.
std::optional<FileError> RefuseSameFile(const std::string& source, const std::string& target);

// Saves an import's questions as a test file through the core's atomic save.
std::optional<FileError> WriteImportedTest(const std::string& path, const Conversion& imported);

enum class ExchangeFormat { Gift, Aiken, MoodleXml };

// Moodle XML when the text starts with an XML declaration or <quiz>; otherwise GIFT unless the
// text has Aiken's "ANSWER:" lines and no GIFT answer braces.
ExchangeFormat DetectFormat(std::string_view bytes);

// "gift", "aiken", "xml" as the tool's options name them.
std::optional<ExchangeFormat> ExchangeFormatNamed(std::string_view name);

// The reader and the writer of a format.
Conversion ReadExchange(ExchangeFormat format, std::string_view bytes);
Conversion WriteExchange(ExchangeFormat format, const std::vector<ExchangeQuestion>& questions);

// Bytes a conversion writes go out in pieces of about this size.
inline constexpr std::size_t kPieceSize = std::size_t{256} * 1024;

// Where a conversion's bytes go, a piece at a time: a file being saved, or nowhere when only
// the report is wanted.
using ByteSink = std::function<std::optional<FileError>(std::string_view)>;

// The export of the test file at path, written as it is read: one question and one piece of
// the export are held at a time, never the test or the whole export. out gets the report (the
// test file's findings first), found and written; its text stays empty. A failed read is
// returned; so is the first failed write, after which nothing more goes to sink but the report
// is still made whole.
std::optional<FileError> ExportTest(ExchangeFormat format, const std::string& path,
                                    const ByteSink& sink, Conversion& out);

// The import of bytes in format, written as it is read: each question carried over goes into
// sink as its test-file block (CR LF, numbered afresh) and the end line closes the file; the
// questions are not held. out gets the report, found and written; the first failed write is
// returned, after which nothing more goes to sink but the report is still made whole.
std::optional<FileError> ImportTest(ExchangeFormat format, std::string_view bytes,
                                    const ByteSink& sink, Conversion& out);

} // namespace examora::formats
