// SPDX-License-Identifier: GPL-3.0-or-later
// A teacher builds and edits tests from the main window's menu; a pupil takes them.
#include "authoringids.h"
#include "commandids.h"
#include "dataexchange.h"
#include "runnerdlg.h"
#include "runnerids.h"
#include "runnertesthelpers.h"
#include "scriptedservices.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <gtest/gtest.h>

namespace examora {
namespace {

struct QuestionTexts {
    QString info, question;
    std::array<QString, 4> answers;
    int right;
};

void fillQuestion(Dialog& dlg, const QuestionTexts& q) {
    dlg.control<QLineEdit>(IDC_INFO_TEXT)->setText(q.info);
    dlg.control<QLineEdit>(IDC_QUESTION_TEXT)->setText(q.question);
    for (int k = 0; k < 4; ++k)
        dlg.control<QLineEdit>(kAnswerTextIds[k])->setText(q.answers[k]);
    dlg.radioGroup(IDC_RIGHT_ANSWER1)[q.right]->setChecked(true);
}

void click(const Dialog& dlg, int id) {
    QTest::mouseClick(dlg.control(id), Qt::LeftButton);
}

QString field(const Dialog& dlg, int id) {
    return ControlText(dlg.control(id));
}

struct AuthoringJourney : ::testing::Test {
    QTemporaryDir dir;
    test::ScriptedServices services;
    CRunnerDlg main;

    void SetUp() override {
        main.Create();
        main.window()->show();
    }
    void menu(int command) { main.menuAction(command)->trigger(); }
};

TEST_F(AuthoringJourney, BuildThreeQuestionsSaveAndTakeTheNewTest) {
    const QString path = dir.filePath(QStringLiteral("природа.exm"));
    const std::array<QuestionTexts, 3> questions{{
        {"Выберите одно слово.",
         "Самая длинная река Европы — ...",
         {"Дунай", "Волга", "Днепр", "Урал"},
         1},
        {"Посчитайте.", "Сколько ног у паука?", {"Шесть", "Десять", "Восемь", "Четыре"}, 2},
        {"Выберите ответ.", "Какая птица не летает?", {"Пингвин", "Чайка", "Сова", "Грач"}, 0},
    }};

    services.expectModal(QStringLiteral("Examora ::: TestCreat"), [&](Dialog& builder) {
        for (const QuestionTexts& q : questions) {
            fillQuestion(builder, q);
            click(builder, IDC_REMEMBER);
        }
        EXPECT_EQ(field(builder, IDC_IN_MEMORY), QStringLiteral("3"));
        EXPECT_EQ(field(builder, IDC_QUESTION_NO), QStringLiteral("4"));
        click(builder, IDC_SAVE_TEST);
        click(builder, IDOK);
    });
    services.expectSaveFile(path);
    menu(ID_BUILD_TEST);
    ASSERT_TRUE(QFile::exists(path));

    services.expectOpenFile(path);
    menu(ID_FILE_OPEN);
    EXPECT_EQ(field(main, IDC_TOTAL), QStringLiteral("3"));
    EXPECT_EQ(field(main, IDC_QUESTION), QStringLiteral("1. Самая длинная река Европы — ..."));
    EXPECT_EQ(field(main, IDC_INFO), QStringLiteral("Выберите одно слово."));

    click(main, IDC_ANSWER1);     // Дунай: wrong
    click(main, IDC_ANSWER1 + 2); // Восемь: right
    click(main, IDC_ANSWER1);     // Пингвин: right
    EXPECT_EQ(field(main, IDC_INFO), QStringLiteral("Тест завершен!"));

    services.expectModal(QStringLiteral("Examora ::: Результаты"), [&](Dialog& results) {
        EXPECT_EQ(field(results, IDC_RESULT_CORRECT), QStringLiteral("2"));
        EXPECT_EQ(field(results, IDC_RESULT_TOTAL), QStringLiteral("3"));
        EXPECT_EQ(field(results, IDC_RESULT_MARK), QStringLiteral("13"));
        EXPECT_EQ(field(results, IDC_WRONG_LIST),
                  QStringLiteral("1. Самая длинная река Европы — (2) ВОЛГА\n"));
        click(results, IDOK);
    });
    click(main, IDC_RESULTS);
}

// The editor rewrites the test a pupil is taking; the pupil's next answers read the new file.
TEST_F(AuthoringJourney, EditTheTestOfARunningRunAndTheRunReadsTheNewContent) {
    const QString path = dir.filePath(QStringLiteral("arithmetic.exm"));
    ASSERT_TRUE(QFile::copy(test::ExamplePath("arithmetic.exm"), path));

    services.expectOpenFile(path);
    menu(ID_FILE_OPEN);
    click(main, IDC_ANSWER1 + 2); // 15: right
    EXPECT_TRUE(field(main, IDC_QUESTION).startsWith(QStringLiteral("2. Чему равно произведение")));

    const QuestionTexts added{"Вычитание.", "Сколько будет 20 - 7?", {"12", "13", "14", "17"}, 1};
    services.expectModal(QStringLiteral("Examora ::: TestEdit"), [&](Dialog& editor) {
        click(editor, IDC_OPEN_TEST);
        EXPECT_EQ(field(editor, IDC_TEST_TOTAL), QStringLiteral("5"));
        // Question 1: the right answer becomes "13".
        editor.radioGroup(IDC_RIGHT_ANSWER1)[0]->setChecked(true);
        click(editor, IDC_NEXT_QUESTION);
        // Question 2 goes.
        click(editor, IDC_DELETE_QUESTION);
        EXPECT_EQ(field(editor, IDC_TEST_TOTAL), QStringLiteral("4"));
        // Questions 3 to 5 stay; after the last comes the end step, and "Да" adds one.
        for (int i = 0; i < 3; ++i)
            click(editor, IDC_NEXT_QUESTION);
        EXPECT_EQ(field(editor, IDC_QUESTION_NO), QStringLiteral("5"));
        fillQuestion(editor, added);
        click(editor, IDC_ADD_QUESTION);
    });
    services.expectOpenFile(path);
    services.expectQuestion(QStringLiteral("Вы действительно хотите удалить этот вопрос?"),
                            QStringLiteral("УДАЛЕНИЕ!"), true);
    services.expectQuestion(
        QStringLiteral("Конец файла! Вопросов больше нет! Вы хотите добавить вопрос?"),
        QStringLiteral("ВОПРОС!"), true);
    services.expectQuestion(QStringLiteral("Вы хотите добавить еще вопрос?"),
                            QStringLiteral("ДОБАВЛЕНИЕ!"), false);
    services.expectSaveFile(path);
    menu(ID_EDIT_TEST);

    const std::string saved = test::ReadBytes(path);
    EXPECT_NE(saved.find(test::Cp("1. Сколько будет 7 + 8?\r\n`1. 13\r\n2. 14\r\n3. 15\r\n")),
              std::string::npos);
    EXPECT_EQ(saved.find(test::Cp("произведение")), std::string::npos);
    EXPECT_NE(saved.find(test::Cp("5. Сколько будет 20 - 7?\r\n1. 12\r\n`2. 13\r\n")),
              std::string::npos);

    // The answer to the question on screen is judged by the lines read when it was shown.
    click(main, IDC_ANSWER1 + 1); // 42: right
    // The file now holds four questions before the new one: block 3 is the former question 4.
    EXPECT_EQ(field(main, IDC_QUESTION), QStringLiteral("3. Сколько будет 2 + 2 * 2?"));
    EXPECT_EQ(field(main, IDC_TOTAL), QStringLiteral("5"));
    click(main, IDC_ANSWER1); // 6: right
    click(main, IDC_ANSWER1); // 40: wrong
    EXPECT_EQ(field(main, IDC_QUESTION), QStringLiteral("5. Сколько будет 20 - 7?"));
    click(main, IDC_ANSWER1 + 1); // 13: right
    EXPECT_EQ(field(main, IDC_INFO), QStringLiteral("Тест завершен!"));

    services.expectModal(QStringLiteral("Examora ::: Результаты"), [&](Dialog& results) {
        EXPECT_EQ(field(results, IDC_RESULT_CORRECT), QStringLiteral("4"));
        EXPECT_EQ(field(results, IDC_RESULT_MARK), QStringLiteral("16"));
        EXPECT_EQ(field(results, IDC_WRONG_LIST),
                  QStringLiteral("4. Половина числа (4) 50 равна 25.\n"));
        click(results, IDOK);
    });
    click(main, IDC_RESULTS);
}

} // namespace
} // namespace examora
