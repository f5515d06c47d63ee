#include "testrun.h"

#include "uppercp1251.h"
#include "testfile.h"

#include <algorithm>

namespace examora {

namespace {

// "Тест завершен!" in Windows-1251.
constexpr char kTestOverText[] = "\xD2\xE5\xF1\xF2 \xE7\xE0\xE2\xE5\xF0\xF8\xE5\xED!";
constexpr int BlockLines = 6;

void removeBackquotes(std::string& text) {
    std::erase(text, CorrectMark);
}

} // namespace

std::optional<FileError> TestRun::OpenTest(const std::string& path, const std::string& fileName) {
    int lines = 0;
    QuestionBlockLines block;
    if (auto error = CountTestLinesAndReadFirstBlock(path, lines, block)) {
        return error;
    }
    lineCount = lines;
    questionCount = lineCount / BlockLines;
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
    nextQuestionLine = 1 + BlockLines;
    return std::nullopt;
}

AnswerOutcome TestRun::RecordAnswer(int choice, const std::string& shownQuestionText,
                                    FileError* error) {
    if (testPath.empty()) {
        return AnswerOutcome::NoTest;
    }
    UniqueFd fd;
    if (auto openError = OpenTestFile(testPath, fd)) {
        if (error != nullptr) {
            *error = std::move(*openError);
        }
        return AnswerOutcome::FileError;
    }
    if (nextQuestionLine >= lineCount + BlockLines) {
        questionText = shownQuestionText;
        return AnswerOutcome::TestOver;
    }
    // Read before recording: a failed read must leave the run as it was.
    QuestionBlockLines next;
    if (auto readError = ReadQuestionBlockFrom(fd.Get(), testPath, nextQuestionLine, next)) {
        if (error != nullptr) {
            *error = std::move(*readError);
        }
        return AnswerOutcome::FileError;
    }
    fd.Reset();

    questionText = shownQuestionText;
    const std::string& chosen = answerLines[static_cast<std::size_t>(choice)];
    const bool right = chosen.find(CorrectMark) != std::string::npos;
    answerFacts.push_back({(nextQuestionLine - 1) / BlockLines, choice + 1, right});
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
    nextQuestionLine += BlockLines;
    if (nextQuestionLine > lineCount + BlockLines) {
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

        // Built anew: replacing in place would move the rest of the text for every gap.
        const std::size_t first = text.find("...");
        if (first == std::string::npos) {
            text.append(line);
            continue;
        }
        std::size_t gaps = 0;
        for (std::size_t at = first; at != std::string::npos; at = text.find("...", at + 3)) {
            ++gaps;
        }
        std::string filled;
        // Sized once, so that a long text is not copied again as it grows.
        if (line.size() <= (filled.max_size() - text.size()) / gaps) {
            filled.reserve(text.size() - 3 * gaps + line.size() * gaps);
        }
        std::size_t from = 0;
        for (std::size_t at = first; at != std::string::npos; at = text.find("...", from)) {
            filled.append(text, from, at - from).append(line);
            from = at + 3;
        }
        filled.append(text, from);
        text = std::move(filled);
    }
}

std::optional<RunResult> TestRun::MakeResult() const {
    if (nextQuestionLine < lineCount + BlockLines) {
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
    return nextQuestionLine >= lineCount + BlockLines;
}

} // namespace examora
