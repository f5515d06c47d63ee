// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1251text.h"
#include "listing.h"
#include "tempdir.h"
#include "testfile.h"
#include "testrun.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

namespace examora {
namespace {

using test::Listing;
using test::ReadBytes;
using test::TempDir;

// Test files of Russian schools carry Russian names; the core takes them as UTF-8 and the file
// on the disk must carry the same letters, not bytes read in some other code page.
class CyrillicNames : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(std::filesystem::create_directory(test::FsPath(folder))); }
    TempDir dir;
    const std::string folder = dir.Path("Тесты");
    const std::string path = folder + "/Контрольная №3.exm";
    const std::string text = FormatQuestionBlock(
        1, Question{test::Cp1251("Инфо"), test::Cp1251("Вопрос"), {"a", "b", "c", "d"}, 2});
};

TEST_F(CyrillicNames, SaveCreatesAndReplacesTheFileByItsName) {
    ASSERT_FALSE(WriteTestFile(path, "old\n"));
    EXPECT_EQ(Listing(folder), std::set<std::string>{"Контрольная №3.exm"});
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"Тесты"});

    ASSERT_FALSE(WriteTestFile(path, text));
    EXPECT_EQ(Listing(folder), std::set<std::string>{"Контрольная №3.exm"});
    EXPECT_EQ(ReadBytes(path),
              test::TestFileBytes({"Инфо", "1. Вопрос", "1. a", "2. b", "`3. c", "4. d"}));
}

TEST_F(CyrillicNames, OpenAndAnswerByTheName) {
    ASSERT_FALSE(WriteTestFile(path, text));
    TestRun run;
    ASSERT_FALSE(run.OpenTest(path, "Контрольная №3.exm"));
    EXPECT_EQ(run.questionCount, 1);
    EXPECT_EQ(run.questionText, test::Cp1251("1. Вопрос"));
    EXPECT_EQ(run.RecordAnswer(2, run.questionText), AnswerOutcome::Accepted);
    ASSERT_TRUE(run.MakeResult());
    EXPECT_EQ(run.MakeResult()->mark, 20);
}

TEST_F(CyrillicNames, ErrorsNameTheFileAsGiven) {
    const std::string missing = dir.Path("Нет такой папки") + "/Контрольная №3.exm";
    const auto saveError = WriteTestFile(missing, text);
    ASSERT_TRUE(saveError);
    EXPECT_EQ(saveError->action, FileError::Action::Create);
    EXPECT_EQ(saveError->path, missing);
    EXPECT_EQ(saveError->code, ENOENT);

    TestRun run;
    const auto openError = run.OpenTest(path, "Контрольная №3.exm");
    ASSERT_TRUE(openError);
    EXPECT_EQ(openError->action, FileError::Action::Open);
    EXPECT_EQ(openError->path, path);
    EXPECT_EQ(openError->code, ENOENT);
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"Тесты"});
}

} // namespace
} // namespace examora
