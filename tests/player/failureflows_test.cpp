// SPDX-License-Identifier: GPL-3.0-or-later
#include "playerfixture.h"
#include "unit1.h"
#include "unit2.h"
#include "unit3.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRadioButton>

#include <filesystem>
#include <ostream>
#include <string>

namespace {

const std::string kItem1 = "Q1\r\na\r\nb\r\nc\r\n2\r\n";
const std::string kItem2 = "Q2\r\nd\r\ne\r\nf\r\n3\r\n";

// A file the text box cannot hold: over 4 MiB of characters.
std::string tooLarge() {
    std::string line(4000, 'x');
    line += "\r\n";
    std::string text;
    for (int i = 0; i < 1100; ++i)
        text += line;
    return text;
}

enum class Bad { Missing, Folder, TooLarge };

void makeBad(const TempFolder& folder, const std::string& name, Bad bad) {
    if (bad == Bad::Folder)
        std::filesystem::create_directory(folder.path() / name);
    if (bad == Bad::TooLarge)
        folder.write(name, tooLarge());
}

struct FileCase {
    const char* name;
    Bad bad;
    const char* message;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class Failures : public PlayerFixture {
  protected:
    // Every report goes out as the program's error box.
    void expectErrorBoxes() {
        const QString title = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
        for (const auto& shown : sink.shown) {
            EXPECT_EQ(shown.title, title);
            EXPECT_EQ(shown.icon, QMessageBox::Critical);
        }
    }
};

class IntroFileFails : public Failures, public testing::WithParamInterface<FileCase> {};

TEST_P(IntroFileFails, LeavesTheIntroEmptyAndTheQuizStarts) {
    makeBad(folder, "text.txt", GetParam().bad);
    folder.write("questions.txt", kItem1);
    start();
    EXPECT_EQ(sink.texts(), QStringList{GetParam().message});
    expectErrorBoxes();
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(Form2->Memo1->toPlainText(), "");

    click(Form2->Button1);
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(Form1->Memo1->toPlainText(), "Q1");
    EXPECT_EQ(sink.shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Flows, IntroFileFails,
    testing::Values(FileCase{"missing", Bad::Missing, "Cannot open file text.txt."},
                    FileCase{"folder", Bad::Folder, "Cannot open file text.txt."},
                    FileCase{"tooLarge", Bad::TooLarge, "Text exceeds memo capacity."}),
    [](const auto& info) { return std::string(info.param.name); });

class QuestionFileFails : public Failures, public testing::WithParamInterface<FileCase> {};

// No question is loaded; the first "Далее >>" ends the quiz with 0 of 0, which cannot be scored.
TEST_P(QuestionFileFails, ShowsAnEmptyQuestionAndNoMark) {
    folder.write("text.txt", "intro\r\n");
    makeBad(folder, "questions.txt", GetParam().bad);
    startQuiz();
    EXPECT_EQ(sink.texts(), QStringList{GetParam().message});
    EXPECT_TRUE(Form1->isVisible());
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(Form1->Memo1->toPlainText(), "");
    EXPECT_EQ(Form1->RadioGroup1->itemCount(), 0);
    EXPECT_EQ(Form1->run.QuestionNo, 0);

    next();
    EXPECT_FALSE(Form1->Button1->isEnabled());
    EXPECT_EQ(sink.texts(), (QStringList{GetParam().message, "Invalid floating point operation."}));
    expectErrorBoxes();
    EXPECT_EQ(modalShows, 0);
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_EQ(Form1->run.answer(0), 0);

    Form1->close();
    EXPECT_TRUE(app->terminated());
}

INSTANTIATE_TEST_SUITE_P(
    Flows, QuestionFileFails,
    testing::Values(FileCase{"missing", Bad::Missing, "Cannot open file questions.txt."},
                    FileCase{"folder", Bad::Folder, "Cannot open file questions.txt."},
                    FileCase{"tooLarge", Bad::TooLarge, "Text exceeds memo capacity."}),
    [](const auto& info) { return std::string(info.param.name); });

// Question 1 is shown and counted with key 0: right only when left unanswered.
TEST_F(Failures, BadFifthLineOfTheFirstItemLeavesItsKeyZero) {
    folder.write("text.txt", "intro\r\n");
    // "один" in Windows-1251 as the first key.
    folder.write("questions.txt", "Q1\r\na\r\nb\r\nc\r\n\xEE\xE4\xE8\xED\r\n" + kItem2);
    startQuiz();
    EXPECT_EQ(sink.texts(), QStringList{QString::fromUtf8("'один' is not a valid integer value.")});
    expectErrorBoxes();
    EXPECT_EQ(Form1->Memo1->toPlainText(), "Q1");
    EXPECT_EQ(Form1->RadioGroup1->itemCount(), 3);
    EXPECT_EQ(Form1->run.QuestionNo, 1);
    EXPECT_EQ(Form1->run.key(1), 0);

    next(); // unanswered: matches key 0
    EXPECT_EQ(Form1->Memo1->toPlainText(), "Q2");
    choose(2);
    next();
    EXPECT_EQ(modal.mark, "5");
    EXPECT_EQ(sink.shown.size(), 1u);
}

// The broken item is shown, but the quiz never moves past it.
TEST_F(Failures, BadFifthLineOfALaterItemHoldsTheQuizThere) {
    folder.write("text.txt", "intro\r\n");
    folder.write("questions.txt", kItem1 + "Q2\r\nd\r\ne\r\nf\r\n2 \r\n" + kItem2);
    startQuiz();
    EXPECT_TRUE(sink.shown.empty());
    for (int press = 1; press <= 3; ++press) {
        choose(1);
        next();
        EXPECT_EQ(Form1->Memo1->toPlainText(), "Q2") << "press " << press;
        EXPECT_EQ(Form1->RadioGroup1->itemIndex(), -1);
        EXPECT_EQ(Form1->RadioGroup1->item(0), "d");
        EXPECT_EQ(Form1->run.LinePos, 0);
        EXPECT_EQ(sink.shown.size(), static_cast<std::size_t>(press));
    }
    EXPECT_EQ(sink.texts().last(), "'2 ' is not a valid integer value.");
    expectErrorBoxes();
    EXPECT_TRUE(Form1->Button1->isEnabled());
    EXPECT_EQ(modalShows, 0);
    Form1->close();
    EXPECT_TRUE(app->terminated());
}

struct EmptyCase {
    int option;
    const char* mark;
};

void PrintTo(const EmptyCase& c, std::ostream* os) {
    *os << "option " << c.option;
}

class EmptyQuestionFile : public Failures, public testing::WithParamInterface<EmptyCase> {};

// One empty question whose unread key is 0.
TEST_P(EmptyQuestionFile, AsksOneEmptyQuestion) {
    folder.write("text.txt", "intro\r\n");
    folder.write("questions.txt", "");
    startQuiz();
    EXPECT_EQ(sink.texts(), QStringList{"'' is not a valid integer value."});
    EXPECT_EQ(Form1->Memo1->toPlainText(), "");
    ASSERT_EQ(Form1->RadioGroup1->itemCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Form1->RadioGroup1->item(i), "");
    if (GetParam().option >= 0)
        choose(GetParam().option);
    next();
    EXPECT_FALSE(Form1->Button1->isEnabled());
    EXPECT_EQ(modalShows, 1);
    EXPECT_EQ(modal.mark, GetParam().mark);
    EXPECT_EQ(sink.shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Flows, EmptyQuestionFile,
                         testing::Values(EmptyCase{-1, "5"}, EmptyCase{0, "2"}));

class StrayLines : public Failures, public testing::WithParamInterface<int> {};

// Two to four blank lines after the last item make an empty item that can never be passed.
TEST_P(StrayLines, MakeAnEmptyItemThatReportsAtEveryPress) {
    folder.write("text.txt", "intro\r\n");
    std::string text = kItem1;
    for (int i = 0; i < GetParam(); ++i)
        text += "\r\n";
    folder.write("questions.txt", text);
    startQuiz();
    for (int press = 1; press <= 3; ++press) {
        choose(0);
        next();
        EXPECT_EQ(Form1->Memo1->toPlainText(), "");
        ASSERT_EQ(Form1->RadioGroup1->itemCount(), 3);
        EXPECT_EQ(Form1->RadioGroup1->item(0), "");
    }
    EXPECT_EQ(sink.texts(), QStringList(3, "'' is not a valid integer value."));
    expectErrorBoxes();
    EXPECT_TRUE(Form1->Button1->isEnabled());
    EXPECT_EQ(modalShows, 0);
}

INSTANTIATE_TEST_SUITE_P(Flows, StrayLines, testing::Values(2, 3, 4));

} // namespace
