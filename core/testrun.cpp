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

std::optional<FileError> TestRun::OpenTest(const std::string& path, const std::string& fileName) {
    int lines = 0;
    QuestionBlockLines block;
    if (auto error = CountTestLinesAndReadFirstBlock(path, lines, block)) {
        return error;
    }
    walk.Start(lines);
    questionCount = walk.QuestionCount();
    remainingCount = questionCount - 1;
    wrongCount = 0;
    wrongAnswers.clear();
    answerFacts.clear();
    correctCount = 0;
    answersText.clear();
    testPath = path;
    testFileName = fileName;
    infoText = std::move(block.info);
    questionText = std::move(block.question);
    for (std::size_t i = 0; i < answerLines.size(); ++i) {
        answerLines[i] = std::move(block.answers[i]);
        answersText.append(answerLines[i]);
        removeBackquotes(answersText);
        answersText.append("\r\n\r\n");
    }
    return std::nullopt;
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
    if (auto readError = ReadQuestionBlockFrom(file, testPath, walk.readPos, next)) {
        if (error != nullptr) {
            *error = std::move(*readError);
        }
        return AnswerOutcome::FileError;
    }
    file.Close();

    questionText = shownQuestionText;
    const std::string& chosen = answerLines[static_cast<std::size_t>(choice)];
    const bool right = chosen.find(CorrectMark) != std::string::npos;
    // The block shown is the one before the read position: its number counts from 1.
    answerFacts.push_back({(walk.readPos - 1) / BlockLines, choice + 1, right});
    if (right) {
        ++correctCount;
    } else {
        wrongAnswers.push_back(questionText);
        wrongCount = static_cast<int>(wrongAnswers.size());
        FillInRightAnswers(wrongCount);
    }

    answersText.clear();
    infoText = std::move(next.info);
    questionText = std::move(next.question);
    for (std::size_t i = 0; i < answerLines.size(); ++i) {
        answerLines[i] = std::move(next.answers[i]);
        answersText.append(answerLines[i]);
        removeBackquotes(answersText);
        answersText.append("\r\n\r\n");
    }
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

void TestRun::FillInRightAnswers(int slot) {
    if (slot < 1 || slot > static_cast<int>(wrongAnswers.size())) {
        return;
    }
    std::string& text = wrongAnswers[static_cast<std::size_t>(slot - 1)];
    for (std::string& line : answerLines) {
        if (line.find(CorrectMark) == std::string::npos) {
            continue;
        }
        std::replace(line.begin(), line.end(), CorrectMark, '(');
        std::replace(line.begin(), line.end(), '.', ')');
        line = UpperCp1251(line);

        if (text.find("...") == std::string::npos) {
            text.append(line);
        } else {
            text = FillGaps(text, line);
        }
    }
}

std::optional<RunResult> TestRun::MakeResult() const {
    if (!walk.PastTheEnd()) {
        return std::nullopt;
    }
    RunResult result;
    result.correctCount = correctCount;
    result.questionCount = questionCount;
    if (questionCount > 0) {
        const double mark =
            static_cast<double>(correctCount) / static_cast<double>(questionCount) * 20.0;
        // An extra partial block after the last full one can be answered right as well.
        result.mark = static_cast<int>(std::min(mark, static_cast<double>(result.maxMark)));
    }
    for (const std::string& wrong : wrongAnswers) {
        result.wrongListText.append(wrong).append("\r\n");
    }
    return result;
}

bool TestRun::IsOver() const {
    return walk.PastTheEnd();
}

} // namespace examora
