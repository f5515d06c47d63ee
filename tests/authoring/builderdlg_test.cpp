// SPDX-License-Identifier: GPL-3.0-or-later
#include "authoringids.h"
#include "authoringtest.h"
#include "builderdlg.h"
#include "commandids.h"
#include "scriptedservices.h"
#include "textcodec.h"

#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

namespace examora {
namespace {

using test::Cp;
using test::Number;
using test::Text;

const char* const kTilde = "Нельзя использовать символ ~ (тильда): он означает конец теста!";
const char* const kBackquote =
    "В ответах нельзя использовать символ ` (обратная кавычка): он отмечает правильный ответ!";
const char* const kLineBreak =
    "Нельзя использовать перевод строки: каждый текст занимает одну строку файла!";
const char* const kEndOfFile = "Нельзя использовать символ с кодом 1A: он означает конец файла!";

// The six fields in the order info, question, answers 1 to 4.
constexpr int kFieldIds[6] = {IDC_INFO_TEXT,    IDC_QUESTION_TEXT, IDC_ANSWER1_TEXT,
                              IDC_ANSWER2_TEXT, IDC_ANSWER3_TEXT,  IDC_ANSWER4_TEXT};

struct BuilderTest : ::testing::Test {
    test::ScriptedServices services;
    test::TestFolder folder;
    CBuilderDlg dlg;

    void SetUp() override { Show(); }
    void Show() {
        dlg.Reset();
        dlg.Create();
        dlg.window()->show();
    }

    void Type(const std::array<QString, 6>& texts, int right) {
        for (int i = 0; i < 6; ++i)
            test::SetText(dlg, kFieldIds[i], texts[i]);
        if (right >= 0)
            test::CheckRadio(dlg, IDC_RIGHT_ANSWER1, right);
    }
    void Type(const test::Question& q) {
        std::array<QString, 6> texts{FromCp1251(q.info), FromCp1251(q.question)};
        for (int k = 0; k < 4; ++k)
            texts[k + 2] = FromCp1251(q.answers[k]);
        Type(texts, q.right);
    }
    void Remember(const test::Question& q) {
        Type(q);
        test::Click(dlg, IDC_REMEMBER);
    }
    void SaveAs(const QString& name) {
        services.expectSaveFile(name.isEmpty() ? QString() : folder.path(name));
        test::Click(dlg, IDC_SAVE_TEST);
    }
    std::array<QString, 6> Fields() const {
        std::array<QString, 6> texts;
        for (int i = 0; i < 6; ++i)
            texts[i] = Text(dlg, kFieldIds[i]);
        return texts;
    }
    void ExpectCounters(int inMemory, int questionNo) const {
        EXPECT_EQ(Number(dlg, IDC_IN_MEMORY), inMemory);
        EXPECT_EQ(Number(dlg, IDC_QUESTION_NO), questionNo);
    }
};

// --- Refusals of "Запомнить вопрос": the first failing check speaks, and nothing changes.

struct Refusal {
    const char* name;
    std::array<const char*, 6> texts; // info, question, answers 1..4
    int right;
    const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class BuilderRefusal : public BuilderTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(BuilderRefusal, ShowsOneWarningAndKeepsEverything) {
    const Refusal& r = GetParam();
    // One question already remembered, so a change to the test or the counters would show.
    Remember(test::NumberedQuestions(1)[0]);
    const std::string before = dlg.m_strTestText;

    std::array<QString, 6> typed;
    for (int i = 0; i < 6; ++i)
        typed[i] = QString::fromUtf8(r.texts[i]);
    Type(typed, r.right);
    services.expectWarning(QString::fromUtf8(r.message));
    test::Click(dlg, IDC_REMEMBER);

    EXPECT_EQ(Fields(), typed);
    EXPECT_EQ(test::CheckedRadio(dlg, IDC_RIGHT_ANSWER1), r.right);
    ExpectCounters(1, 2);
    EXPECT_EQ(dlg.m_nQuestionCount, 1);
    EXPECT_EQ(dlg.m_strTestText, before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuilderRefusal,
    ::testing::Values(
        Refusal{"AllFilledNothingChecked",
                {"и", "в", "1", "2", "3", "4"},
                -1,
                "Вы должны отметить правильный ответ!"},
        Refusal{"CheckedButInfoEmpty",
                {"", "в", "1", "2", "3", "4"},
                1,
                "Вы должны заполнить все поля!"},
        Refusal{"NothingCheckedAndAnAnswerEmpty",
                {"и", "в", "1", "2", "", "4"},
                -1,
                "Вы должны заполнить все поля и отметить правильный ответ!"},
        Refusal{"NothingTyped",
                {"", "", "", "", "", ""},
                -1,
                "Вы должны заполнить все поля и отметить правильный ответ!"},
        Refusal{"CheckedButLastAnswerEmpty",
                {"и", "в", "1", "2", "3", ""},
                3,
                "Вы должны заполнить все поля!"},
        // The missing input is told first, the unsafe character after.
        Refusal{"EmptyFieldBeforeTilde",
                {"~", "", "1", "2", "3", "4"},
                0,
                "Вы должны заполнить все поля!"},
        Refusal{"TildeInInfo", {"конец~", "в", "1", "2", "3", "4"}, 0, kTilde},
        Refusal{"TildeInQuestion", {"и", "~", "1", "2", "3", "4"}, 0, kTilde},
        Refusal{"TildeInAnswer", {"и", "в", "1", "2", "3", "4~"}, 2, kTilde},
        Refusal{"BackquoteInAnswer", {"и", "в", "1", "Пар`иж", "3", "4"}, 0, kBackquote},
        Refusal{"LineBreakInQuestion", {"и", "две\nстроки", "1", "2", "3", "4"}, 0, kLineBreak},
        Refusal{"Byte1AInAnswer", {"и", "в", "1", "2", "\x1A", "4"}, 0, kEndOfFile}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts that look odd but read back the same are kept.
TEST_F(BuilderTest, BlanksAndBackquotesOutsideAnswersAreKept) {
    Remember({" ", Cp("Что значит `a`?"), {" ", "  ", Cp("ответ"), "x"}, 2});
    ExpectCounters(1, 2);
    EXPECT_EQ(dlg.m_strTestText,
              " \n1. " + Cp("Что значит `a`?") + "\n1.  \n2.   \n`3. " + Cp("ответ") + "\n4. x\n");
}

// --- Remembering and saving.

TEST_F(BuilderTest, OneQuestionIsExactlyTheFortyBytesOfTheFormat) {
    Remember({"A", "B", {"C", "D", "E", "F"}, 1});
    SaveAs("one.exm");
    EXPECT_EQ(folder.read("one.exm"), std::string("A\r\n1. B\r\n1. C\r\n`2. D\r\n3. E\r\n4. F\r\n"
                                                  "~\xCE\xEA"
                                                  "ay!"));
}

TEST_F(BuilderTest, EachRememberedQuestionEmptiesTheFieldsAndCounts) {
    const auto questions = test::NumberedQuestions(3);
    for (int i = 0; i < 3; ++i) {
        Remember(questions[i]);
        EXPECT_EQ(Fields(), (std::array<QString, 6>{}));
        EXPECT_EQ(test::CheckedRadio(dlg, IDC_RIGHT_ANSWER1), -1);
        ExpectCounters(i + 1, i + 2);
    }
    SaveAs("three.exm");
    EXPECT_EQ(folder.read("three.exm"), test::TestFileBytes(questions));
}

TEST_F(BuilderTest, TenthQuestionIsNumberedTen) {
    const auto questions = test::NumberedQuestions(10);
    for (const auto& q : questions)
        Remember(q);
    ExpectCounters(10, 11);
    SaveAs("ten.exm");
    EXPECT_EQ(folder.read("ten.exm"), test::TestFileBytes(questions));
}

TEST_F(BuilderTest, SavingBeforeAnyQuestionWarnsWithoutAFileDialog) {
    Type({"и", "в", "1", "2", "3", "4"}, 0); // typed, not remembered
    services.expectWarning(QStringLiteral("Вы должны сначала составить тест!"));
    test::Click(dlg, IDC_SAVE_TEST);
    EXPECT_EQ(Text(dlg, IDC_INFO_TEXT), QStringLiteral("и"));
}

TEST_F(BuilderTest, SavingLeavesTheBuilderAsItWasSoALaterSaveHasEverything) {
    const auto questions = test::NumberedQuestions(4);
    for (int i = 0; i < 3; ++i)
        Remember(questions[i]);
    SaveAs("first.exm");
    SaveAs("again.exm");
    EXPECT_FALSE(dlg.isEnded());
    ExpectCounters(3, 4);
    EXPECT_EQ(folder.read("first.exm"), folder.read("again.exm"));

    Remember(questions[3]);
    // What is typed but not remembered never goes into the file.
    Type({"и", "в", "1", "2", "3", "4"}, 0);
    SaveAs("four.exm");
    EXPECT_EQ(folder.read("four.exm"), test::TestFileBytes(questions));
    EXPECT_EQ(Text(dlg, IDC_INFO_TEXT), QStringLiteral("и"));
}

TEST_F(BuilderTest, SaveOverAnExistingLongerFileLeavesOnlyTheNewTest) {
    folder.write("old.exm", std::string(5000, 'x'));
    Remember({"A", "B", {"C", "D", "E", "F"}, 1});
    SaveAs("old.exm");
    EXPECT_EQ(folder.read("old.exm").size(), 40u);
}

TEST_F(BuilderTest, CancellingTheSaveDialogWritesNothingAndKeepsTheTest) {
    const auto questions = test::NumberedQuestions(1);
    Remember(questions[0]);
    SaveAs(QString());
    EXPECT_FALSE(dlg.isEnded());
    ExpectCounters(1, 2);
    SaveAs("later.exm");
    EXPECT_EQ(folder.read("later.exm"), test::TestFileBytes(questions));
}

TEST_F(BuilderTest, AFailedSaveIsReportedAndChangesNothing) {
    const auto questions = test::NumberedQuestions(2);
    Remember(questions[0]);
    Remember(questions[1]);
    const std::string bad = folder.nativePath("missing/folder.exm");
    services.expectSaveFile(folder.path("missing/folder.exm"));
    services.expectFileError(bad);
    test::Click(dlg, IDC_SAVE_TEST);
    EXPECT_FALSE(dlg.isEnded());
    ExpectCounters(2, 3);
    SaveAs("good.exm");
    EXPECT_EQ(folder.read("good.exm"), test::TestFileBytes(questions));
}

TEST_F(BuilderTest, SaveDialogAsksForATestFileAndBeforeReplacingOne) {
    Remember(test::NumberedQuestions(1)[0]);
    SaveAs(QString());
    const auto& asked = services.last();
    ASSERT_EQ(asked.kind, test::ScriptedServices::Kind::SaveFile);
    EXPECT_EQ(asked.options.filter, QStringLiteral(" Examora Files (*.exm) |*.exm||"));
    EXPECT_EQ(asked.options.defaultExtension, QStringLiteral("exm"));
    EXPECT_TRUE(asked.options.confirmOverwrite);
}

// --- Closing and showing again.

TEST_F(BuilderTest, ShownAgainAfterResetItStartsFromQuestionOne) {
    const auto questions = test::NumberedQuestions(2);
    Remember(questions[0]);
    Remember(questions[1]);
    test::Click(dlg, IDOK); // "Закрыть", nothing asked
    EXPECT_EQ(dlg.result(), IDOK);
    dlg.DestroyWindow();

    Show();
    ExpectCounters(0, 1);
    Remember(questions[1]);
    SaveAs("again.exm");
    EXPECT_EQ(folder.read("again.exm"), test::TestFileBytes({questions[1]}));
}

TEST_F(BuilderTest, EscapeEndsWithCancel) {
    Remember(test::NumberedQuestions(1)[0]);
    QTest::keyClick(dlg.window(), Qt::Key_Escape);
    EXPECT_TRUE(dlg.isEnded());
    EXPECT_EQ(dlg.result(), IDCANCEL);
}

} // namespace
} // namespace examora
