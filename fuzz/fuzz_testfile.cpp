// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a test file, through every reader and a whole test run.
// Input: byte 0 = read position (high nibble) and number k of answer bytes (low nibble), then k
// answer bytes (each taken modulo 4), then the file's bytes.
#include "testfile.h"
#include "testrun.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace examora;

const std::string& workPath() {
    // tmpfs where there is one: the atomic write syncs every file it writes.
    static const std::string path =
        std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/fuzz_testfile-" +
        std::to_string(::getpid()) + ".exm";
    return path;
}

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Texts that FindUnsafeTestChar lets through come back unchanged from the file.
void checkRoundTrip(const QuestionBlockLines& source, const std::string& path) {
    const bool safe = !FindUnsafeTestChar(source.info, false) &&
                      !FindUnsafeTestChar(source.question, false) &&
                      !FindUnsafeTestChar(source.answers[0], true) &&
                      !FindUnsafeTestChar(source.answers[1], true) &&
                      !FindUnsafeTestChar(source.answers[2], true) &&
                      !FindUnsafeTestChar(source.answers[3], true);
    if (!safe) {
        return;
    }
    const int right = static_cast<int>(source.info.size() % 5) - 1; // -1 (none) .. 3
    const std::string text =
        FormatQuestionBlock(1, {source.info, source.question, source.answers, right}) +
        FormatQuestionBlock(2, {source.answers[0], source.answers[1], source.answers, 0});
    check(!WriteTestFile(path, text));
    int lines = -1;
    check(!CountTestLines(path, lines) && lines == 12);
    QuestionBlockLines back;
    check(!ReadQuestionBlock(path, 1, back));
    check(back.info == source.info);
    check(StripQuestionNumber(back.question) == source.question);
    for (int k = 0; k < 4; ++k) {
        const SplitAnswer split = SplitAnswerLine(back.answers[static_cast<std::size_t>(k)]);
        check(split.text == source.answers[static_cast<std::size_t>(k)]);
        check(split.right == (k == right));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int readPos = (data[0] >> 4) * 3 - 5;
    const std::size_t answerCount = std::min<std::size_t>(data[0] & 0x0F, size - 1);
    const std::uint8_t* answers = data + 1;
    const std::string bytes(reinterpret_cast<const char*>(data + 1 + answerCount),
                            size - 1 - answerCount);
    const std::string& path = workPath();
    // Exactly these bytes, as a file from elsewhere would hold them.
    {
        FILE* out = std::fopen(path.c_str(), "wb");
        check(out != nullptr);
        check(std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size());
        std::fclose(out);
    }

    int lines = -1;
    check(!CountTestLines(path, lines));
    check(lines >= 0 && static_cast<std::size_t>(lines) <= bytes.size());

    QuestionBlockLines block;
    check(!ReadQuestionBlock(path, readPos, block));
    for (const std::string* line : {&block.info, &block.question, &block.answers[0],
                                    &block.answers[1], &block.answers[2], &block.answers[3]}) {
        check(line->find('\n') == std::string::npos && line->find('\x1A') == std::string::npos);
        check(line->size() <= bytes.size());
    }

    TestRun run;
    check(!run.OpenTest(path, "fuzz.exm"));
    check(run.walk.lineCount == lines && run.questionCount == lines / 6);
    // Each answer reads the file up to its question, so a whole run of a long test is quadratic
    // in the file: a long test is answered only as far as its first questions.
    constexpr int kMaxAnswers = 300;
    int accepted = 0;
    for (std::size_t i = 0; accepted < kMaxAnswers; ++i) {
        const int choice = answerCount == 0 ? 0 : answers[i % answerCount] % 4;
        const AnswerOutcome outcome = run.RecordAnswer(choice, run.questionText);
        if (outcome != AnswerOutcome::Accepted) {
            check(outcome == AnswerOutcome::TestOver);
            break;
        }
        // Each accepted answer moves one block on; the run must end soon after the last one.
        check(++accepted <= lines / 6 + 2);
    }
    check(static_cast<int>(run.wrongAnswers.size()) == run.wrongCount &&
          run.wrongCount <= accepted);
    if (accepted < kMaxAnswers) {
        check(run.IsOver());
        const auto result = run.MakeResult();
        check(result.has_value());
        check(result->mark >= 0 && result->mark <= result->maxMark);
        check(result->correctCount + run.wrongCount == accepted);
    }

    checkRoundTrip(block, path);
    ::unlink(path.c_str());
    return 0;
}
