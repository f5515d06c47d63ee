// SPDX-License-Identifier: GPL-3.0-or-later
#include "authoringids.h"
#include "authoringtest.h"
#include "builderdlg.h"
#include "editordlg.h"
#include "examsettingsdlg.h"
#include "scriptedservices.h"
#include "textcodec.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace examora {
namespace {

ExamSettings timed(int minutes) {
    ExamSettings s = ExamSettings::ForAnyTest();
    s.timeLimitMinutes = minutes;
    s.showWrongList = false;
    return s;
}

TEST(ExamSettingsDialog, ShowsTheRulesGivesBackTheChoiceAndWhatContradictsTheTest) {
    CExamSettingsDlg none(std::nullopt, 25, QStringLiteral("help_creat.html"));
    EXPECT_FALSE(none.examBox()->isChecked());
    EXPECT_FALSE(none.exam());
    none.examBox()->setChecked(true);
    EXPECT_EQ(none.exam(), ExamSettings::ForAnyTest()) << "what exam mode gives any test";
    none.timeLimitBox()->setValue(2);
    EXPECT_FALSE(none.findings()->isHidden());
    EXPECT_EQ(none.findings()->text(),
              QStringLiteral("замечание: на 25 вопросов дано 2 мин.: меньше минуты на десять "
                             "вопросов"));
    none.timeLimitBox()->setValue(3);
    EXPECT_TRUE(none.findings()->isHidden());

    CExamSettingsDlg given(timed(40), 25, QStringLiteral("help_edit.html"));
    EXPECT_TRUE(given.examBox()->isChecked());
    EXPECT_EQ(given.timeLimitBox()->value(), 40);
    EXPECT_FALSE(given.showWrongListBox()->isChecked());
    given.hideCountersBox()->setChecked(false);
    ExamSettings expected = timed(40);
    expected.hideCounters = false;
    EXPECT_EQ(given.exam(), expected);
    given.examBox()->setChecked(false);
    EXPECT_FALSE(given.exam()) << "turned off, the test is no exam";
}

// The teacher's choice, made without the dialog.
template <class D> class Choosing : public D {
  public:
    std::optional<ExamSettings> choice;
    int asked = 0;

  private:
    void OnExamSettings() override {
        ++asked;
        this->m_exam = choice;
    }
};

TEST(ExamSettingsBuilder, TheRulesGoBesideTheTestAndTheTestKeepsItsBytes) {
    test::ScriptedServices services;
    test::TestFolder folder;
    Choosing<CBuilderDlg> dlg;
    dlg.Reset();
    dlg.Create();
    dlg.window()->show();
    auto* button = dlg.control<QPushButton>(IDC_EXAM_SETTINGS);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Экзамен..."));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Давать тест как экзамен"));

    const test::Question q = test::NumberedQuestions(1)[0];
    test::SetText(dlg, IDC_INFO_TEXT, FromCp1251(q.info));
    test::SetText(dlg, IDC_QUESTION_TEXT, FromCp1251(q.question));
    for (int k = 0; k < 4; ++k)
        test::SetText(dlg, kAnswerTextIds[k], FromCp1251(q.answers[k]));
    test::CheckRadio(dlg, IDC_RIGHT_ANSWER1, q.right);
    test::Click(dlg, IDC_REMEMBER);
    dlg.choice = timed(15);
    test::Click(dlg, IDC_EXAM_SETTINGS);
    EXPECT_EQ(dlg.asked, 1);

    services.expectSaveFile(folder.path("exam.exm"));
    test::Click(dlg, IDC_SAVE_TEST);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(folder.read("exam.exm"), test::TestFileBytes({q}));
    EXPECT_EQ(folder.read("exam.exm.exam"), FormatExamSettings(timed(15)));

    // Saved again as no exam, the rules beside it go.
    dlg.choice.reset();
    test::Click(dlg, IDC_EXAM_SETTINGS);
    services.expectSaveFile(folder.path("exam.exm"));
    test::Click(dlg, IDC_SAVE_TEST);
    EXPECT_FALSE(folder.exists("exam.exm.exam"));
    EXPECT_EQ(folder.read("exam.exm"), test::TestFileBytes({q}));

    // A new showing starts without rules.
    dlg.m_exam = timed(5);
    dlg.Reset();
    EXPECT_FALSE(dlg.m_exam);
}

TEST(ExamSettingsEditor, TheRulesOfTheOpenedTestGoWithTheTestSaved) {
    test::ScriptedServices services;
    test::TestFolder folder;
    const auto three = test::NumberedQuestions(3);
    folder.write("three.exm", test::TestFileBytes(three));
    folder.write("three.exm.exam", FormatExamSettings(timed(20)));
    folder.write("bad.exm", test::TestFileBytes(three));
    folder.write("bad.exm.exam", "TimeLimitMinutes=много\r\n");
    CEditorDlg dlg;
    dlg.Reset();
    dlg.Create();
    dlg.window()->show();
    ASSERT_NE(dlg.control(IDC_EXAM_SETTINGS), nullptr);

    services.expectOpenFile(folder.path("three.exm"));
    test::Click(dlg, IDC_OPEN_TEST);
    EXPECT_EQ(dlg.m_exam, timed(20));
    // Each question kept as it is; past the last one the editor offers adding or saving.
    for (int i = 0; i < 2; ++i)
        test::Click(dlg, IDC_NEXT_QUESTION);
    services.expectQuestion(
        QStringLiteral("Конец файла! Вопросов больше нет! Вы хотите добавить вопрос?"),
        QStringLiteral("ВОПРОС!"), false);
    services.expectSaveFile(folder.path("copy.exm"));
    test::Click(dlg, IDC_NEXT_QUESTION);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(folder.read("copy.exm"), folder.read("three.exm"));
    EXPECT_EQ(folder.read("copy.exm.exam"), FormatExamSettings(timed(20)));

    services.expectOpenFile(folder.path("bad.exm"));
    services.expectWarning(
        QStringLiteral("Настройки экзамена не читаются (%1, строка 1): время теста — целое число "
                       "минут от 0 до 1440. Тест открыт без них.")
            .arg(folder.path("bad.exm.exam")));
    test::Click(dlg, IDC_OPEN_TEST);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_FALSE(dlg.m_exam);
    EXPECT_EQ(test::Text(dlg, IDC_TEST_FILE_NAME), QStringLiteral("bad.exm"));
}

} // namespace
} // namespace examora
