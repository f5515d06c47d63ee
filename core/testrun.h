// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "blockwalk.h"
#include "fileerror.h"
#include "runorder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace examora {

// The figures of a finished run, for the results dialog.
struct RunResult {
    int correctCount = 0;
    int questionCount = 0;
    int mark = 0;
    int maxMark = 20;
    std::string wrongListText; // one wrong answer per line, each ending in CR LF
};

// One accepted answer: which question, which answer, and whether it was the marked one. Both
// numbers are the file's: in a shuffled run, run.order tells where they were shown.
struct AnswerFact {
    int questionNumber = 0; // 1 for the first block of the file
    int button = 0;         // 1..4: the answer's place in its block
    bool right = false;
    friend bool operator==(const AnswerFact&, const AnswerFact&) = default;
};

// Longest entry the fill-in makes of one wrong answer. Far above any real test, it keeps a
// question of many gaps and a long right answer from asking for terabytes.
inline constexpr std::size_t kMaxFilledLength = std::size_t{256} << 20;

// text with each "..." replaced by answer, left to right, as long as the result stays within
// maxLength; the gaps past that stay "...".
std::string FillGaps(std::string_view text, std::string_view answer,
                     std::size_t maxLength = kMaxFilledLength);

// The wrong-list entry of a question shown as shownQuestion: its marked answer lines (as shown,
// CorrectMark included, in the order of their buttons) filled into its gaps, or after it.
std::string WrongListEntry(std::string shownQuestion, const std::vector<std::string>& rightLines);

enum class AnswerOutcome { Accepted, NoTest, TestOver, FileError };

// How a new run is ordered; the default keeps the file's order.
struct ShuffleRule {
    bool questions = false;
    bool answers = false;
    std::uint64_t seed = 0;
};

// The mark out of maxMark for correct answers of questionCount; an extra partial block after the
// last full one can be answered right as well, so the mark is capped.
int MarkFor(int correctCount, int questionCount, int maxMark = 20);

// One run through a test file. The window shows the fields; the operations re-read the file
// each time, so a change made to it between two answers is what the next answer sees.
class TestRun {
  public:
    std::string testPath;     // empty: no test loaded
    std::string testFileName; // file name of testPath, without folders
    // The lines before the EndLine (lineCount) and the question line of the next block to read
    // (nextQuestionLine): 7 after OpenTest, 6 more after each accepted answer.
    BlockWalk walk;
    int questionCount = 0;  // counted when the test was opened
    int remainingCount = 0; // questions after the one shown
    int correctCount = 0;
    std::string infoText;
    std::string questionText;
    std::array<std::string, 4> answerLines; // as read, CorrectMark included
    std::string answersText; // answer lines without backquotes, CR LF CR LF after each
    int wrongCount = 0;
    std::vector<std::string> wrongAnswers; // no fixed limit; entry i-1 is slot i
    std::vector<AnswerFact> answerFacts;   // every accepted answer, in order
    // The order the run shows the file in; the question shown is numbered by its place and its
    // answers by their buttons when shuffled.
    RunOrder order;

    // Starts a new run on path; a file that cannot be read leaves the current run untouched.
    // A run that shuffles the questions of a test longer than kMaxShuffledQuestions is refused
    // the same way.
    std::optional<FileError> OpenTest(const std::string& path, const std::string& fileName,
                                      const ShuffleRule& shuffle = {});
    // choice 0..3 for the buttons "1".."4". On FileError the error goes to *error and nothing
    // changes; NoTest and TestOver record nothing.
    AnswerOutcome RecordAnswer(int choice, const std::string& shownQuestionText,
                               FileError* error = nullptr);
    // nullopt: "not every question answered" refusal.
    std::optional<RunResult> MakeResult() const;
    // The figures of a run ended before its last answer: what was not answered counts as wrong.
    RunResult MakeCutShortResult() const;
    bool IsOver() const;
    // Ends the run where it stands (its time is up): no answer is taken after it, and its result
    // is the cut-short one.
    void EndNow();
    // Writes the marked answers of the block shown into slot (1..wrongCount) of wrongAnswers.
    void FillInRightAnswers(int slot);

  private:
    // The lines of block (0-based in the file) as position (0-based) of the run shows them.
    void ShowBlock(QuestionBlockLines&& block, int position, int fileBlock);
    // The read position in the file of the block the walk reads next.
    int FileReadPos() const;
};

} // namespace examora
