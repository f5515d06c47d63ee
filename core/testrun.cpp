// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun.h"

#include "cp1251.h"
#include "testfile.h"

#include <algorithm>

namespace examora {

namespace {

// "Тест завершен!" in Windows-1251.
constexpr char kTestOverText[] = "\xD2\xE5\xF1\xF2 \xE7\xE0\xE2\xE5\xF0\xF8\xE5\xED!";

void removeBackquotes(std::string& text) {
    std::erase(text, CorrectMark);
}

} // namespace

std::string FillGaps(std::string_view text, std::string_view answer, std::size_t maxLength) {
    constexpr std::string_view kGap = "...";
    std::size_t gaps = 0;
    for (std::size_t at = text.find(kGap); at != std::string_view::npos;
         at = text.find(kGap, at + kGap.size())) {
        ++gaps;
    }
    std::size_t fills = gaps;
    if (answer.size() > kGap.size()) {
        const std::size_t room = maxLength > text.size() ? maxLength - text.size() : 0;
        fills = std::min(gaps, room / (answer.size() - kGap.size()));
    }
    // Built anew and sized once: replacing in place would move the rest of the text every gap.
    std::string filled;
    filled.reserve(text.size() - kGap.size() * fills + answer.size() * fills);
    std::size_t from = 0;
    for (std::size_t i = 0; i < fills; ++i) {
        const std::size_t at = text.find(kGap, from);
        filled.append(text.substr(from, at - from)).append(answer);
        from = at + kGap.size();
    }
    filled.append(text.substr(from));
    return filled;
}

std::optional<FileError> TestRun::OpenTest(const std::string& path, const std::string& fileName,
                                           const ShuffleRule& shuffle) {
    int lines = 0;
    QuestionBlockLines block;
    if (auto error = CountTestLinesAndReadFirstBlock(path, lines, block)) {
        return error;
    }
    BlockWalk started;
    started.Start(lines);
    const int shown = started.ShownBlockCount();
    if (shuffle.questions && shown > kMaxShuffledQuestions) {
        return FileError{FileError::Action::Open, path, 0, FileError::Cause::TooManyToShuffle,
                         kMaxShuffledQuestions};
    }
    RunOrder drawn = RunOrder::Draw(shown, shuffle.seed, shuffle.questions, shuffle.answers);
    const int first = drawn.BlockAt(0);
    if (first != 0) {
        if (auto error = ReadQuestionBlock(path, 1 + first * BlockLines, block)) {
            return error;
        }
    }
    walk = started;
    order = std::move(drawn);
    questionCount = walk.QuestionCount();
    remainingCount = questionCount - 1;
    wrongCount = 0;
    wrongAnswers.clear();
    answerFacts.clear();
    correctCount = 0;
    testPath = path;
    testFileName = fileName;
    ShowBlock(std::move(block), 0, first);
    return std::nullopt;
}

int TestRun::FileReadPos() const {
    const int position = (walk.readPos - 1) / BlockLines;
    return 1 + order.BlockAt(position) * BlockLines + (walk.readPos - 1) % BlockLines;
}

void TestRun::ShowBlock(QuestionBlockLines&& block, int position, int fileBlock) {
    infoText = std::move(block.info);
    questionText = std::move(block.question);
    // Past the questions there is nothing to number.
    const bool question = position < walk.ShownBlockCount();
    if (question && order.ShufflesQuestions()) {
        questionText = std::to_string(position + 1) + ". " + StripQuestionNumber(questionText);
    }
    const std::array<int, 4> from = order.AnswersOf(fileBlock);
    answersText.clear();
    for (std::size_t i = 0; i < answerLines.size(); ++i) {
        if (question && order.ShufflesAnswers()) {
            const SplitAnswer split =
                SplitAnswerLine(block.answers[static_cast<std::size_t>(from[i])]);
            answerLines[i] = split.right ? std::string(1, CorrectMark) : std::string();
            answerLines[i].append(std::to_string(i + 1)).append(". ").append(split.text);
        } else {
            answerLines[i] = std::move(block.answers[i]);
        }
        answersText.append(answerLines[i]);
        removeBackquotes(answersText);
        answersText.append("\r\n\r\n");
    }
}

AnswerOutcome TestRun::RecordAnswer(int choice, const std::string& shownQuestionText,
                                    FileError* error) {
    if (testPath.empty()) {
        return AnswerOutcome::NoTest;
    }
    native::File file;
    if (auto openError = OpenTestFile(testPath, file)) {
        if (error != nullptr) {
            *error = std::move(*openError);
        }
        return AnswerOutcome::FileError;
    }
    if (walk.PastTheEnd()) {
        questionText = shownQuestionText;
        return AnswerOutcome::TestOver;
    }
    // Read before recording: a failed read must leave the run as it was.
    QuestionBlockLines next;
    if (auto readError = ReadQuestionBlockFrom(file, testPath, FileReadPos(), next)) {
        if (error != nullptr) {
            *error = std::move(*readError);
        }
        return AnswerOutcome::FileError;
    }
    file.Close();

    questionText = shownQuestionText;
    const std::string& chosen = answerLines[static_cast<std::size_t>(choice)];
    const bool right = chosen.find(CorrectMark) != std::string::npos;
    // The block shown is the one before the read position.
    const int position = (walk.readPos - 1) / BlockLines - 1;
    const int fileBlock = order.BlockAt(position);
    const int answer = order.AnswersOf(fileBlock)[static_cast<std::size_t>(choice)];
    answerFacts.push_back({fileBlock + 1, answer + 1, right});
    if (right) {
        ++correctCount;
    } else {
        wrongAnswers.push_back(questionText);
        wrongCount = static_cast<int>(wrongAnswers.size());
        FillInRightAnswers(wrongCount);
    }

    ShowBlock(std::move(next), position + 1, order.BlockAt(position + 1));
    walk.NextBlock();
    if (walk.ShownBlockPastTheEnd()) {
        infoText = kTestOverText;
        answersText = kTestOverText;
    }
    if (remainingCount != 0) {
        --remainingCount;
    }
    return AnswerOutcome::Accepted;
}

std::string WrongListEntry(std::string shownQuestion, const std::vector<std::string>& rightLines) {
    for (std::string line : rightLines) {
        std::replace(line.begin(), line.end(), CorrectMark, '(');
        std::replace(line.begin(), line.end(), '.', ')');
        line = UpperCp1251(line);

        if (shownQuestion.find("...") == std::string::npos) {
            shownQuestion.append(line);
        } else {
            shownQuestion = FillGaps(shownQuestion, line);
        }
    }
    return shownQuestion;
}

void TestRun::FillInRightAnswers(int slot) {
    if (slot < 1 || slot > static_cast<int>(wrongAnswers.size())) {
        return;
    }
    std::vector<std::string> right;
    for (std::string& line : answerLines) {
        if (line.find(CorrectMark) != std::string::npos) {
            right.push_back(line);
            // The lines filled in are not marked any more, as the block shown has them.
            std::replace(line.begin(), line.end(), CorrectMark, '(');
            std::replace(line.begin(), line.end(), '.', ')');
            line = UpperCp1251(line);
        }
    }
    std::string& text = wrongAnswers[static_cast<std::size_t>(slot - 1)];
    text = WrongListEntry(std::move(text), right);
}

int MarkFor(int correctCount, int questionCount, int maxMark) {
    if (questionCount <= 0) {
        return 0;
    }
    const double mark = static_cast<double>(correctCount) / static_cast<double>(questionCount) *
                        static_cast<double>(maxMark);
    return static_cast<int>(std::min(mark, static_cast<double>(maxMark)));
}

std::optional<RunResult> TestRun::MakeResult() const {
    if (!walk.PastTheEnd()) {
        return std::nullopt;
    }
    return MakeCutShortResult();
}

RunResult TestRun::MakeCutShortResult() const {
    RunResult result;
    result.correctCount = correctCount;
    result.questionCount = questionCount;
    result.mark = MarkFor(correctCount, questionCount, result.maxMark);
    for (const std::string& wrong : wrongAnswers) {
        result.wrongListText.append(wrong).append("\r\n");
    }
    return result;
}

bool TestRun::IsOver() const {
    return walk.PastTheEnd();
}

void TestRun::EndNow() {
    if (testPath.empty() || IsOver()) {
        return;
    }
    walk.readPos = walk.lineCount + BlockLines;
    remainingCount = 0;
    infoText = kTestOverText;
    answersText = kTestOverText;
    questionText.clear();
    answerLines = {};
}

} // namespace examora
