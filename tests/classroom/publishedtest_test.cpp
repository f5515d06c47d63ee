// SPDX-License-Identifier: GPL-3.0-or-later
// What publishing reads out of a test file, and the unmarked copy a pupil's window runs over.
#include "publishedtest.h"
#include "testfile.h"
#include "testrun.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace examora {
namespace {

struct PublishedTestFile : ::testing::Test {
    QTemporaryDir dir;
    QString write(const std::string& cp1251Text, const char* name = "t.exm") {
        QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_FALSE(WriteTestFile(QFile::encodeName(path).toStdString(), cp1251Text));
        return path;
    }
};

// "Q" questions in Windows-1251-free ASCII, so that the expectations read plainly.
TEST_F(PublishedTestFile, TheKeyAndTheWrongEntriesAreWhatALocalRunShows) {
    const QString path =
        write("info 1\n1. Capital of France?\n`1. Paris\n2. Lyon\n3. Nice\n4. Metz\n"
              "info 2\n2. Gap ... and ...\n1. a\n2. b\n`3. c\n4. d\n"
              "all right\n3. Any?\n`1. w\n`2. x\n`3. y\n`4. z\n"
              "none\n4. None?\n1. p\n2. q\n3. r\n4. s\n"
              "partial block\n5. Left over\n");
    QString error;
    const auto test = ReadTestToPublish(path, &error);
    ASSERT_TRUE(test) << error.toStdString();
    EXPECT_EQ(test->fileName, QStringLiteral("t.exm"));
    EXPECT_EQ(test->title, QStringLiteral("t"));
    EXPECT_EQ(test->sha256.size(), 64);
    ASSERT_EQ(test->questions.size(), 4u) << "a partial block is no question";
    struct Expected {
        std::vector<int> right;
        const char* wrongEntry;
    };
    const Expected expected[] = {
        {{1}, "1. Capital of France?(1) PARIS"},
        {{3}, "2. Gap (3) C and (3) C"},
        {{1, 2, 3, 4}, ""}, // can never be answered wrongly
        {{}, "4. None?"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const PublishedQuestion& q = test->questions[i];
        EXPECT_EQ(q.number, int(i) + 1);
        EXPECT_EQ(q.rightButtons, expected[i].right);
        EXPECT_EQ(q.wrongEntry, QString::fromLatin1(expected[i].wrongEntry));
        for (const QString& answer : q.answers)
            EXPECT_FALSE(answer.contains(QLatin1Char('`'))) << answer.toStdString();
    }
    EXPECT_EQ(test->questions[0].answers[0], QStringLiteral("1. Paris"));
    EXPECT_EQ(test->questions[1].info, QStringLiteral("info 2"));
}

TEST_F(PublishedTestFile, TheUnmarkedCopyRunsLikeTheTestAndNothingInItCountsAsRight) {
    std::vector<PublishedQuestion> questions(2);
    for (int i = 0; i < 2; ++i) {
        PublishedQuestion& q = questions[static_cast<std::size_t>(i)];
        q.number = i + 1;
        q.info = QStringLiteral("Инфо `%1`").arg(i);
        q.question = QStringLiteral("%1. Вопрос?").arg(i + 1);
        q.answers = {QStringLiteral("1. да"), QStringLiteral("`2. нет"), QStringLiteral("3. ~ab"),
                     QStringLiteral("4. \x1A\u0441")};
    }
    const QString path = dir.filePath(QStringLiteral("copy.exm"));
    QString error;
    ASSERT_TRUE(WriteUnmarkedTest(path, questions, &error)) << error.toStdString();
    TestRun run;
    ASSERT_FALSE(run.OpenTest(QFile::encodeName(path).toStdString(), "copy.exm"));
    EXPECT_EQ(run.questionCount, 2) << "a tilde from the server would have ended the test";
    // A backquote stays where it marks nothing, and goes where it would mark an answer.
    EXPECT_EQ(run.infoText, "\xC8\xED\xF4\xEE `0`");
    EXPECT_EQ(run.answerLines[1], "2. \xED\xE5\xF2");
    for (int choice : {1, 2})
        EXPECT_EQ(run.RecordAnswer(choice, run.questionText), AnswerOutcome::Accepted);
    EXPECT_EQ(run.MakeResult()->correctCount, 0);

    EXPECT_FALSE(
        WriteUnmarkedTest(dir.filePath(QStringLiteral("no/such/folder/x.exm")), questions, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось записать вопросы теста")));
}

// The exam settings go out as the exam mode reads them: only ShowWrongList=0 keeps the wrong
// list on the server, and a file a local run would refuse is not published.
TEST_F(PublishedTestFile, TheExamSettingsBesideTheTestAreReadAsARunReadsThem) {
    struct Case {
        const char* exam; // nullptr: no settings file
        bool published;
        bool showsWrongList;
        const char* says; // the examSettings sent, or the reason refused
    };
    const Case cases[] = {
        {nullptr, true, true, ""},
        {"ShuffleQuestions=1\r\nShowWrongList=1\r\n", true, true, "ShuffleQuestions=1\r\n"},
        {"ShuffleQuestions=1\r\nShowWrongList=0\r\n", true, false, "ShowWrongList=0\r\n"},
        {"\tShowWrongList = 0 \r\n", true, false, "ShowWrongList=0\r\n"},
        {"HideCounters=0\r\n", true, true, "HideCounters=0\r\n"},
        {"ShowWrongListOfMine=0\r\n", false, true, "неизвестный параметр «ShowWrongListOfMine»"},
        {"ShowWrongList=2\r\n", false, true, "строка 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exam ? c.exam : "none");
        const QString path = write("info\n1. Q?\n`1. a\n2. b\n3. c\n4. d\n");
        QFile::remove(path + QStringLiteral(".exam"));
        if (c.exam) {
            QFile exam(path + QStringLiteral(".exam"));
            ASSERT_TRUE(exam.open(QIODevice::WriteOnly));
            exam.write(c.exam);
        }
        QString error;
        const auto test = ReadTestToPublish(path, &error);
        ASSERT_EQ(test.has_value(), c.published) << error.toStdString();
        if (!test) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("Тест не опубликован")))
                << error.toStdString();
            continue;
        }
        EXPECT_EQ(test->showWrongList, c.showsWrongList);
        EXPECT_TRUE(test->examSettings.contains(QString::fromUtf8(c.says)))
            << test->examSettings.toStdString();
        EXPECT_EQ(test->examSettings.isEmpty(), c.exam == nullptr);
    }
}

TEST_F(PublishedTestFile, AFileThatCannotBePublishedIsSaidInRussian) {
    struct Case {
        const char* what;
        QString path;
        const char* says;
    };
    const Case cases[] = {
        {"missing", dir.filePath(QStringLiteral("none.exm")), "Не удалось открыть файл"},
        {"no question", write("only an info line\n", "empty.exm"), "нет ни одного вопроса"},
        {"a folder", dir.path(), "является папкой"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(ReadTestToPublish(c.path, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
    }
}

} // namespace
} // namespace examora
