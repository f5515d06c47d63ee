// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1251text.h"
#include "exampletests.h"
#include "tempdir.h"
#include "testfile.h"
#include "testrun.h"

#include <gtest/gtest.h>

namespace examora {
namespace {

using test::ReadBytes;

std::string stored(const std::string& fileName) {
    return ReadBytes(std::string(EXAMORA_EXAMPLES_DIR) + "/" + fileName);
}

TEST(Examples, CapitalsIsTheTwoQuestionExample) {
    EXPECT_EQ(stored("capitals.exm"), test::TestFileBytes(test::TwoQuestionExampleLines()));
}

// The stored files are what makeexamples writes; rerun it after changing exampletests.cpp.
TEST(Examples, StoredFilesAreWhatTheWritersProduce) {
    test::TempDir dir;
    for (const auto& example : test::ExampleTests()) {
        const std::string path = dir.Path(example.fileName);
        ASSERT_FALSE(WriteTestFile(path, test::ExampleTestText(example)));
        EXPECT_EQ(ReadBytes(path), stored(example.fileName)) << example.fileName;
    }
}

TEST(Examples, RightAnswersGiveFullMarks) {
    for (const auto& example : test::ExampleTests()) {
        TestRun run;
        ASSERT_FALSE(run.OpenTest(std::string(EXAMORA_EXAMPLES_DIR) + "/" + example.fileName,
                                  example.fileName));
        EXPECT_EQ(run.questionCount, static_cast<int>(example.questions.size()));
        for (const auto& question : example.questions) {
            ASSERT_EQ(run.RecordAnswer(question.right, run.questionText), AnswerOutcome::Accepted);
        }
        const auto result = run.MakeResult();
        ASSERT_TRUE(result) << example.fileName;
        EXPECT_EQ(result->mark, 20) << example.fileName;
        EXPECT_EQ(result->wrongListText, "") << example.fileName;
    }
}

} // namespace
} // namespace examora
