// SPDX-License-Identifier: GPL-3.0-or-later
#include "playerfixture.h"
#include "unit1.h"
#include "unit2.h"
#include "unit3.h"

#include <QRadioButton>

namespace {

using Journey = PlayerFixture;

TEST_F(Journey, TakesAQuizFromTheIntroToTheMark) {
    // Windows-1251, CR LF: "Викторина" / "Удачи!"; three questions with keys 2, 3, 1.
    folder.write("text.txt", "\xC2\xE8\xEA\xF2\xEE\xF0\xE8\xED\xE0\r\n\xD3\xE4\xE0\xF7\xE8!\r\n");
    folder.write("questions.txt", "\xC2\xEE\xEF\xF0\xEE\xF1 1\r\n\xC4\xE0\r\n\xCD\xE5\xF2\r\n"
                                  "\xA8\xEB\xEA\xE0\r\n2\r\n"
                                  "Q2\r\na\r\nb\r\nc\r\n3\r\n"
                                  "Q3\r\nx\r\ny\r\nz\r\n1\r\n");
    start();
    ASSERT_TRUE(Form2->isVisible());
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_EQ(Form2->Memo1->toPlainText(), QString::fromUtf8("Викторина\nУдачи!"));
    EXPECT_EQ(Form2->windowTitle(), "Form2");
    EXPECT_EQ(Form2->pos(), QPoint(171, 119));

    click(Form2->Button1);
    EXPECT_FALSE(Form2->isVisible());
    ASSERT_TRUE(Form1->isVisible());
    EXPECT_EQ(app->mainForm(), Form2);
    EXPECT_EQ(Form1->Memo1->toPlainText(), QString::fromUtf8("Вопрос 1"));
    ASSERT_EQ(Form1->RadioGroup1->itemCount(), 3);
    EXPECT_EQ(Form1->RadioGroup1->button(2)->text(), QString::fromUtf8("Ёлка"));
    EXPECT_EQ(Form1->RadioGroup1->itemIndex(), -1);

    choose(1); // right
    next();
    EXPECT_EQ(Form1->Memo1->toPlainText(), "Q2");
    EXPECT_EQ(Form1->RadioGroup1->itemIndex(), -1);
    choose(2); // right
    next();
    EXPECT_EQ(Form1->Memo1->toPlainText(), "Q3");
    choose(2); // wrong
    EXPECT_EQ(modalShows, 0);
    next();

    // 2 of 3 is 66.7 %, rounded 67: "3".
    EXPECT_EQ(modalShows, 1);
    EXPECT_TRUE(modal.form3Visible);
    EXPECT_TRUE(modal.form1Visible);
    EXPECT_FALSE(modal.nextEnabled);
    EXPECT_EQ(modal.mark, "3");
    EXPECT_EQ(modal.question, "Q3");
    EXPECT_EQ(Form1->run.RightCount, 2);

    // "Далее >>" cannot be pressed again.
    next();
    EXPECT_EQ(modalShows, 1);

    Form3->close();
    EXPECT_TRUE(app->terminated());
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_TRUE(sink.shown.empty()) << sink.texts().join(" | ").toStdString();
}

// The intro shows its text whole; a question is read from its line, which cuts it at 4,096.
TEST_F(Journey, ShowsALongIntroLineWholeAndCutsALongQuestion) {
    const std::string longLine(5000, 'q');
    folder.write("text.txt", longLine + "\r\nend\r\n");
    folder.write("questions.txt", longLine + "\r\na\r\nb\r\nc\r\n1\r\n");
    start();
    // Lengths first: a failure then says how much was shown, not every character.
    const QString intro = Form2->Memo1->toPlainText();
    EXPECT_EQ(intro.size(), 5004);
    EXPECT_TRUE(intro == QString::fromStdString(longLine + "\nend"));
    click(Form2->Button1);
    const QString question = Form1->Memo1->toPlainText();
    EXPECT_EQ(question.size(), 4096);
    EXPECT_TRUE(question == QString(4096, u'q'));
    EXPECT_TRUE(sink.shown.empty()) << sink.texts().join(" | ").toStdString();
}

// Closing the question window mid-quiz ends the program without a mark.
TEST_F(Journey, ClosingTheQuestionWindowEndsTheProgram) {
    folder.write("text.txt", "intro\r\n");
    folder.write("questions.txt", "Q1\r\na\r\nb\r\nc\r\n1\r\nQ2\r\na\r\nb\r\nc\r\n1\r\n");
    startQuiz();
    Form1->close();
    EXPECT_TRUE(app->terminated());
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_EQ(modalShows, 0);
}

TEST_F(Journey, ClosingTheIntroEndsTheProgram) {
    folder.write("text.txt", "intro\r\n");
    start();
    Form2->close();
    EXPECT_TRUE(app->terminated());
    EXPECT_FALSE(Form1->isVisible());
}

} // namespace
