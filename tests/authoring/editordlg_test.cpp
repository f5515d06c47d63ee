// SPDX-License-Identifier: GPL-3.0-or-later
#include "authoringids.h"
#include "authoringtest.h"
#include "commandids.h"
#include "editordlg.h"
#include "scriptedservices.h"
#include "textcodec.h"

#include <QDialog>
#include <QFile>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace examora {
namespace {

using test::Cp;
using test::Number;
using test::Question;
using test::Text;

const QString kEndQuestion =
    QStringLiteral("Конец файла! Вопросов больше нет! Вы хотите добавить вопрос?");
const QString kEndTitle = QStringLiteral("ВОПРОС!");
const QString kDeleteQuestion = QStringLiteral("Вы действительно хотите удалить этот вопрос?");
const QString kDeleteTitle = QStringLiteral("УДАЛЕНИЕ!");
const QString kAddMore = QStringLiteral("Вы хотите добавить еще вопрос?");
const QString kAddTitle = QStringLiteral("ДОБАВЛЕНИЕ!");
const QString kOpenFirst = QStringLiteral("Откройте файл тестов!");
const QString kNothingKept = QStringLiteral("Вы должны сначала составить тест!");
const QString kSeeAll = QStringLiteral("Вы должны просмотреть все вопросы!");
const QString kUseAdd = QStringLiteral("Для добавления используйте кнопку <Добавить>!");
const QString kNoDelete = QStringLiteral("Удаление не возможно, т.к. включен режим ДОБАВИТЬ!");
const QString kTilde =
    QStringLiteral("Нельзя использовать символ ~ (тильда): он означает конец теста!");
const QString kBackquote = QStringLiteral(
    "В ответах нельзя использовать символ ` (обратная кавычка): он отмечает правильный ответ!");

constexpr int kFieldIds[6] = {IDC_INFO_TEXT,    IDC_QUESTION_TEXT, IDC_ANSWER1_TEXT,
                              IDC_ANSWER2_TEXT, IDC_ANSWER3_TEXT,  IDC_ANSWER4_TEXT};

// What the dialog shows in its four counters: "В памяти", "Вопрос №", "Всего:", "Еще:".
struct Counters {
    int inMemory, questionNo, total, remaining;
    bool operator==(const Counters&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Counters& c) {
    return os << "{inMemory " << c.inMemory << ", no " << c.questionNo << ", total " << c.total
              << ", remaining " << c.remaining << "}";
}

enum class State { NoFile, Walking, PastTheEnd, Adding, Closed };
const char* name(State s) {
    switch (s) {
    case State::NoFile:
        return "no file";
    case State::Walking:
        return "walking";
    case State::PastTheEnd:
        return "past the end";
    case State::Adding:
        return "adding";
    case State::Closed:
        return "closed";
    }
    return "?";
}

struct EditorTest : ::testing::Test {
    test::ScriptedServices services;
    test::TestFolder folder;
    CEditorDlg dlg;
    const std::vector<Question> three = test::NumberedQuestions(3);
    const std::vector<Question> five = test::NumberedQuestions(5);

    void SetUp() override {
        folder.write("three.exm", test::TestFileBytes(three));
        folder.write("five.exm", test::TestFileBytes(five));
        folder.write("one.exm", test::TestFileBytes({three[0]}));
        folder.write("endonly.exm", "~\xCE\xEA"
                                    "ay!");
        dlg.Reset();
        dlg.Create();
        dlg.window()->show();
    }

    void Open(const QString& name) {
        services.expectOpenFile(folder.path(name));
        test::Click(dlg, IDC_OPEN_TEST);
    }
    void Next() { test::Click(dlg, IDC_NEXT_QUESTION); }
    void Delete(bool confirm = true) {
        services.expectQuestion(kDeleteQuestion, kDeleteTitle, confirm);
        test::Click(dlg, IDC_DELETE_QUESTION);
    }
    // The end step is expected on the next command; yes adds, no saves (an empty name cancels).
    void ExpectEndStepAdding() { services.expectQuestion(kEndQuestion, kEndTitle, true); }
    void ExpectEndStepSaving(const QString& name) {
        services.expectQuestion(kEndQuestion, kEndTitle, false);
        services.expectSaveFile(name.isEmpty() ? QString() : folder.path(name));
    }
    void Fill(const std::array<QString, 6>& texts, int right) {
        for (int i = 0; i < 6; ++i)
            test::SetText(dlg, kFieldIds[i], texts[i]);
        if (right >= 0)
            test::CheckRadio(dlg, IDC_RIGHT_ANSWER1, right);
    }
    void FillNew() { Fill({"Новое", "Новый вопрос", "а", "б", "в", "г"}, 2); }

    Counters Shown() const {
        return {Number(dlg, IDC_IN_MEMORY), Number(dlg, IDC_QUESTION_NO),
                Number(dlg, IDC_TEST_TOTAL), Number(dlg, IDC_TEST_REMAINING)};
    }
    State StateNow() const {
        if (dlg.isEnded())
            return State::Closed;
        if (dlg.m_strFilePath.empty())
            return State::NoFile;
        if (dlg.m_nAddMode > 0)
            return State::Adding;
        return dlg.m_walk.readPos < dlg.m_walk.lineCount + 6 ? State::Walking : State::PastTheEnd;
    }
    // The question on screen as it would be kept: texts from the fields, the checked radio.
    Question OnScreen() const {
        Question q;
        q.info = ToCp1251(Text(dlg, IDC_INFO_TEXT));
        q.question = ToCp1251(Text(dlg, IDC_QUESTION_TEXT));
        for (int k = 0; k < 4; ++k)
            q.answers[k] = ToCp1251(Text(dlg, kFieldIds[k + 2]));
        q.right = test::CheckedRadio(dlg, IDC_RIGHT_ANSWER1);
        return q;
    }
    // Walks to the end step from where the walk is, keeping every question.
    void WalkToEndAndSave(const QString& name) {
        for (int steps = 0; StateNow() == State::Walking && !::testing::Test::HasFailure();
             ++steps) {
            // Each step moves on by a block, so more steps than lines means it is stuck.
            ASSERT_LE(steps, dlg.m_walk.lineCount) << "the walk does not reach its end step";
            if (dlg.m_walk.readPos + 6 > dlg.m_walk.lineCount + 6)
                ExpectEndStepSaving(name);
            Next();
        }
    }
};

// --- The transition table: from a state, one command and what it asks, to a state.

struct Transition {
    const char* name;
    std::function<void(EditorTest&)> reach; // gets the dialog into the "from" state
    State from;
    int command;
    std::function<void(EditorTest&)> asks; // what the command is expected to ask, answered
    State to;
    Counters counters;
    const char* info = nullptr; // the info field afterwards (UTF-8), when it matters
};

void noFile(EditorTest&) {}
void atFirst(EditorTest& t) {
    t.Open("three.exm");
}
void atLast(EditorTest& t) {
    t.Open("three.exm");
    t.Next();
    t.Next();
}
void pastEnd(EditorTest& t) {
    atLast(t);
    t.ExpectEndStepSaving(QString());
    t.Next();
}
void adding(EditorTest& t) {
    atLast(t);
    t.ExpectEndStepAdding();
    t.Next();
}
void addingFilled(EditorTest& t) {
    adding(t);
    t.FillNew();
}
void nothing(EditorTest&) {}
std::function<void(EditorTest&)> warns(const QString& text) {
    return [text](EditorTest& t) { t.services.expectWarning(text); };
}
std::function<void(EditorTest&)> opensFile(const char* name) {
    return [name](EditorTest& t) { t.services.expectOpenFile(t.folder.path(name)); };
}
std::function<void(EditorTest&)> deleteAnswered(bool yes) {
    return [yes](EditorTest& t) { t.services.expectQuestion(kDeleteQuestion, kDeleteTitle, yes); };
}
void endStepAdds(EditorTest& t) {
    t.ExpectEndStepAdding();
}
void endStepSaveCancelled(EditorTest& t) {
    t.ExpectEndStepSaving(QString());
}
void deleteThenEndStepSaveCancelled(EditorTest& t) {
    t.services.expectQuestion(kDeleteQuestion, kDeleteTitle, true);
    t.ExpectEndStepSaving(QString());
}
void savesFile(EditorTest& t) {
    t.services.expectSaveFile(t.folder.path("saved.exm"));
}

void PrintTo(const Transition& c, std::ostream* os) {
    *os << c.name;
}

class EditorTransition : public EditorTest, public ::testing::WithParamInterface<Transition> {};

TEST_P(EditorTransition, LeadsToItsStateWithItsCountersAndMessages) {
    const Transition& tr = GetParam();
    tr.reach(*this);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(name(StateNow()), std::string(name(tr.from)));
    ASSERT_TRUE(services.allAnswered());

    tr.asks(*this);
    test::Click(dlg, tr.command);
    EXPECT_TRUE(services.allAnswered()) << "something expected was not asked";
    EXPECT_EQ(name(StateNow()), std::string(name(tr.to)));
    EXPECT_EQ(Shown(), tr.counters);
    if (tr.info) {
        EXPECT_EQ(Text(dlg, IDC_INFO_TEXT).toStdString(), tr.info);
    }
}

const Counters kUntouched{0, 0, 0, 0};
const Counters kAtFirst{0, 1, 3, 2};

INSTANTIATE_TEST_SUITE_P(
    Table, EditorTransition,
    ::testing::Values(Transition{"NoFileNext", noFile, State::NoFile, IDC_NEXT_QUESTION,
                                 warns(kOpenFirst), State::NoFile, kUntouched},
                      Transition{"NoFileDelete", noFile, State::NoFile, IDC_DELETE_QUESTION,
                                 warns(kOpenFirst), State::NoFile, kUntouched},
                      Transition{"NoFileAdd", noFile, State::NoFile, IDC_ADD_QUESTION,
                                 warns(kOpenFirst), State::NoFile, kUntouched},
                      Transition{"NoFileSave", noFile, State::NoFile, IDC_SAVE_TEST,
                                 warns(kNothingKept), State::NoFile, kUntouched},
                      Transition{"NoFileOpenCancelled", noFile, State::NoFile, IDC_OPEN_TEST,
                                 [](EditorTest& t) { t.services.expectOpenFile(QString()); },
                                 State::NoFile, kUntouched},
                      Transition{"NoFileOpen", noFile, State::NoFile, IDC_OPEN_TEST,
                                 opensFile("three.exm"), State::Walking, kAtFirst, "Пояснение 1"},
                      // A file of only the EndLine: nothing to walk, the EndLine read as the first
                      // info line.
                      Transition{"NoFileOpenEmptyTest",
                                 noFile,
                                 State::NoFile,
                                 IDC_OPEN_TEST,
                                 opensFile("endonly.exm"),
                                 State::PastTheEnd,
                                 {0, 1, 0, -1},
                                 "~Окay!"},
                      Transition{"EmptyTestNext",
                                 [](EditorTest& t) { t.Open("endonly.exm"); },
                                 State::PastTheEnd,
                                 IDC_NEXT_QUESTION,
                                 [](EditorTest& t) {
                                     // Nothing kept: "No" cannot save.
                                     t.services.expectQuestion(kEndQuestion, kEndTitle, false);
                                     t.services.expectWarning(kNothingKept);
                                 },
                                 State::PastTheEnd,
                                 {0, 1, 0, -1},
                                 "Конец файла"},
                      Transition{"WalkingNext",
                                 atFirst,
                                 State::Walking,
                                 IDC_NEXT_QUESTION,
                                 nothing,
                                 State::Walking,
                                 {1, 2, 3, 1},
                                 "Пояснение 2"},
                      Transition{"WalkingNextOnLastYes",
                                 atLast,
                                 State::Walking,
                                 IDC_NEXT_QUESTION,
                                 endStepAdds,
                                 State::Adding,
                                 {3, 4, 3, 0},
                                 ""},
                      Transition{"WalkingNextOnLastNo",
                                 atLast,
                                 State::Walking,
                                 IDC_NEXT_QUESTION,
                                 endStepSaveCancelled,
                                 State::PastTheEnd,
                                 {3, 3, 3, 0},
                                 "Конец файла"},
                      Transition{"WalkingDelete",
                                 atFirst,
                                 State::Walking,
                                 IDC_DELETE_QUESTION,
                                 deleteAnswered(true),
                                 State::Walking,
                                 {0, 1, 2, 1},
                                 "Пояснение 2"},
                      Transition{"WalkingDeleteRefused", atFirst, State::Walking,
                                 IDC_DELETE_QUESTION, deleteAnswered(false), State::Walking,
                                 kAtFirst, "Пояснение 1"},
                      Transition{"WalkingDeleteLast",
                                 atLast,
                                 State::Walking,
                                 IDC_DELETE_QUESTION,
                                 deleteThenEndStepSaveCancelled,
                                 State::PastTheEnd,
                                 {2, 3, 2, 0},
                                 "Конец файла"},
                      Transition{"WalkingAdd", atFirst, State::Walking, IDC_ADD_QUESTION,
                                 warns(kSeeAll), State::Walking, kAtFirst, "Пояснение 1"},
                      Transition{"WalkingSaveNothingKept", atFirst, State::Walking, IDC_SAVE_TEST,
                                 warns(kNothingKept), State::Walking, kAtFirst},
                      Transition{"WalkingSave",
                                 [](EditorTest& t) {
                                     atFirst(t);
                                     t.Next();
                                 },
                                 State::Walking,
                                 IDC_SAVE_TEST,
                                 savesFile,
                                 State::Closed,
                                 {1, 2, 3, 1}},
                      Transition{"WalkingOpenAnother",
                                 atLast,
                                 State::Walking,
                                 IDC_OPEN_TEST,
                                 opensFile("five.exm"),
                                 State::Walking,
                                 {0, 1, 5, 4},
                                 "Пояснение 1"},
                      Transition{"PastTheEndNext",
                                 pastEnd,
                                 State::PastTheEnd,
                                 IDC_NEXT_QUESTION,
                                 endStepSaveCancelled,
                                 State::PastTheEnd,
                                 {3, 3, 3, 0},
                                 "Конец файла"},
                      Transition{"PastTheEndDelete",
                                 pastEnd,
                                 State::PastTheEnd,
                                 IDC_DELETE_QUESTION,
                                 deleteThenEndStepSaveCancelled,
                                 State::PastTheEnd,
                                 {3, 3, 3, 0},
                                 "Конец файла"},
                      Transition{"PastTheEndAdd",
                                 pastEnd,
                                 State::PastTheEnd,
                                 IDC_ADD_QUESTION,
                                 nothing,
                                 State::Adding,
                                 {3, 4, 3, 0},
                                 ""},
                      Transition{"PastTheEndSave",
                                 pastEnd,
                                 State::PastTheEnd,
                                 IDC_SAVE_TEST,
                                 savesFile,
                                 State::Closed,
                                 {3, 3, 3, 0}},
                      Transition{"AddingAddYes",
                                 addingFilled,
                                 State::Adding,
                                 IDC_ADD_QUESTION,
                                 [](EditorTest& t) {
                                     t.services.expectQuestion(kAddMore, kAddTitle, true);
                                 },
                                 State::Adding,
                                 {4, 5, 4, 0},
                                 ""},
                      Transition{"AddingAddNo",
                                 addingFilled,
                                 State::Adding,
                                 IDC_ADD_QUESTION,
                                 [](EditorTest& t) {
                                     t.services.expectQuestion(kAddMore, kAddTitle, false);
                                     savesFile(t);
                                 },
                                 State::Closed,
                                 {4, 5, 4, 0}},
                      Transition{"AddingAddInvalid",
                                 adding,
                                 State::Adding,
                                 IDC_ADD_QUESTION,
                                 warns(QStringLiteral(
                                     "Вы должны заполнить все поля и отметить правильный ответ!")),
                                 State::Adding,
                                 {3, 4, 3, 0}},
                      Transition{"AddingNext",
                                 addingFilled,
                                 State::Adding,
                                 IDC_NEXT_QUESTION,
                                 warns(kUseAdd),
                                 State::Adding,
                                 {3, 4, 3, 0},
                                 "Новое"},
                      Transition{"AddingDelete",
                                 addingFilled,
                                 State::Adding,
                                 IDC_DELETE_QUESTION,
                                 warns(kNoDelete),
                                 State::Adding,
                                 {3, 4, 3, 0},
                                 "Новое"},
                      Transition{"AddingOpen", addingFilled, State::Adding, IDC_OPEN_TEST,
                                 opensFile("three.exm"), State::Walking, kAtFirst, "Пояснение 1"},
                      Transition{"AddingClose",
                                 addingFilled,
                                 State::Adding,
                                 IDOK,
                                 nothing,
                                 State::Closed,
                                 {3, 4, 3, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Walks through whole files.

TEST_F(EditorTest, OpeningShowsTheFirstQuestionWithoutNumberAndMark) {
    Open("three.exm");
    EXPECT_EQ(OnScreen(), three[0]);
    EXPECT_EQ(Text(dlg, IDC_TEST_FILE_NAME), QStringLiteral("three.exm"));
    const auto& asked = services.asked().back();
    EXPECT_EQ(asked.options.filter, QStringLiteral(" Examora Files (*.exm) |*.exm||"));
    EXPECT_EQ(asked.options.defaultExtension, QStringLiteral("exm"));
}

TEST_F(EditorTest, ThreeNextReachTheEndStepAndYesStartsQuestionFour) {
    Open("three.exm");
    for (int i = 1; i <= 2; ++i) {
        Next();
        EXPECT_EQ(OnScreen(), three[i]);
    }
    ExpectEndStepAdding();
    Next();
    EXPECT_EQ(Shown(), (Counters{3, 4, 3, 0}));
    EXPECT_EQ(OnScreen(), (Question{"", "", {}, -1}));
}

// A test written by this system, walked to its end unchanged and saved, comes out byte for
// byte, whatever bytes its texts hold and however many digits its numbers have.
struct RoundTrip {
    const char* name;
    std::vector<Question> questions;
    bool overTheOpenedFile;
};

std::vector<Question> everyHighByte() {
    // 128 bytes 80..FF spread over the texts of eight questions, 16 bytes per question.
    std::vector<Question> qs = test::NumberedQuestions(8);
    for (int k = 0; k < 8; ++k) {
        std::string bytes;
        for (int b = 0; b < 16; ++b)
            bytes += char(0x80 + 16 * k + b);
        qs[k].info = bytes.substr(0, 4) + " i";
        qs[k].question = bytes.substr(4, 4) + "...";
        for (int a = 0; a < 4; ++a)
            qs[k].answers[a] = bytes.substr(8 + 2 * a, 2);
    }
    return qs;
}

std::vector<Question> loneCarriageReturns() {
    // Hand-made files can hold a CR that is not part of a line end; the readers keep it.
    std::vector<Question> qs = test::NumberedQuestions(2);
    qs[0].info = "\r";
    qs[0].question = "a\rb";
    qs[1].answers[3] = "ends in CR\r";
    return qs;
}

void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

class EditorRoundTrip : public EditorTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(EditorRoundTrip, UnchangedWalkWritesTheBytesThatWereOpened) {
    const std::string original = test::TestFileBytes(GetParam().questions);
    folder.write("original.exm", original);
    Open("original.exm");
    WalkToEndAndSave(GetParam().overTheOpenedFile ? "original.exm" : "copy.exm");
    EXPECT_TRUE(dlg.isEnded());
    EXPECT_EQ(folder.read(GetParam().overTheOpenedFile ? "original.exm" : "copy.exm"), original);
}

INSTANTIATE_TEST_SUITE_P(
    Files, EditorRoundTrip,
    ::testing::Values(RoundTrip{"Plain", test::NumberedQuestions(3), false},
                      RoundTrip{"EveryHighByte", everyHighByte(), false},
                      RoundTrip{"LoneCarriageReturns", loneCarriageReturns(), false},
                      RoundTrip{"TwelveOverItself", test::NumberedQuestions(12), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, QuestionTwelveShowsWithoutItsNumberAndIsRenumbered) {
    const auto twelve = test::NumberedQuestions(12);
    folder.write("twelve.exm", test::TestFileBytes(twelve));
    Open("twelve.exm");
    Delete(); // question 1 goes, so question 12 becomes 11
    for (int i = 2; i < 12; ++i)
        Next();
    EXPECT_EQ(Text(dlg, IDC_QUESTION_TEXT), QStringLiteral("Вопрос 12"));
    EXPECT_EQ(Number(dlg, IDC_QUESTION_NO), 11);
    ExpectEndStepSaving("eleven.exm");
    Next();
    EXPECT_EQ(folder.read("eleven.exm"),
              test::TestFileBytes(std::vector<Question>(twelve.begin() + 1, twelve.end())));
}

// A hand-made file: question 2 carries no mark, question 3 marks answers 1 and 3. The right
// answer is taken over from the marks only: none keeps the choice, of several the last wins.
TEST_F(EditorTest, AnUnmarkedBlockKeepsTheChoiceAndOfSeveralMarksTheLastWins) {
    folder.write("marks.exm", "i1\r\n1. q1\r\n1. a\r\n`2. b\r\n3. c\r\n4. d\r\n"
                              "i2\r\n2. q2\r\n1. a\r\n2. b\r\n3. c\r\n4. d\r\n"
                              "i3\r\n3. q3\r\n`1. a\r\n2. b\r\n`3. c\r\n4. d\r\n"
                              "~\xCE\xEA"
                              "ay!");
    Open("marks.exm");
    Next();
    EXPECT_EQ(test::CheckedRadio(dlg, IDC_RIGHT_ANSWER1), 1);
    Next();
    EXPECT_EQ(test::CheckedRadio(dlg, IDC_RIGHT_ANSWER1), 2);
    ExpectEndStepSaving("marks-new.exm");
    Next();
    const std::array<std::string, 4> answers{"a", "b", "c", "d"};
    EXPECT_EQ(folder.read("marks-new.exm"),
              test::TestFileBytes(
                  {{"i1", "q1", answers, 1}, {"i2", "q2", answers, 1}, {"i3", "q3", answers, 2}}));
}

// A test saved in UTF-8 is never shown as mojibake: the question offers a Windows-1251 copy and
// names what the code page lacks; no leaves everything as it was.
TEST_F(EditorTest, ATestInUtf8IsOfferedAsAWindowsCopy) {
    const std::string utf8 = "Пояснение\n1. Сколько будет 5 − 3?\n1. 1\n`2. 2\n3. 3\n4. 4\n~Окay!";
    folder.write("utf8.exm", utf8);
    const QString question = QStringLiteral(
        "Файл «utf8.exm» сохранён в кодировке UTF-8, а тесты читаются в Windows-1251: русские "
        "буквы выглядели бы как непонятные знаки.\n\nСохранить копию теста в Windows-1251 и "
        "открыть её? Сам файл останется как есть.\n\nЭтих знаков в Windows-1251 нет, в копии "
        "вместо них будет «?»: U+2212 MINUS SIGN.");
    const QString title = QStringLiteral("Тест в кодировке UTF-8");

    services.expectOpenFile(folder.path("utf8.exm"));
    services.expectQuestion(question, title, false);
    test::Click(dlg, IDC_OPEN_TEST);
    EXPECT_TRUE(dlg.m_strFilePath.empty());

    services.expectOpenFile(folder.path("utf8.exm"));
    services.expectQuestion(question, title, true);
    services.expectSaveFile(folder.path("copy.exm"));
    test::Click(dlg, IDC_OPEN_TEST);
    EXPECT_EQ(OnScreen(), (Question{ToCp1251(QStringLiteral("Пояснение")),
                                    ToCp1251(QStringLiteral("Сколько будет 5 ? 3?")),
                                    {"1", "2", "3", "4"},
                                    1}));
    EXPECT_EQ(Text(dlg, IDC_TEST_FILE_NAME), QStringLiteral("copy.exm"));
    EXPECT_EQ(folder.read("utf8.exm"), utf8);
    EXPECT_TRUE(services.allAnswered());
}

// The checker's report opens the editor at the question a finding is in; the ones before it are
// kept as they were, and a question past the end stops at the last one.
TEST_F(EditorTest, OpeningAtAQuestionKeepsTheOnesBefore) {
    FileChoice file;
    file.accepted = true;
    file.path = folder.path("five.exm");
    file.fileName = QStringLiteral("five.exm");
    dlg.OpenAt(file, 4);
    dlg.UpdateData(false);
    EXPECT_EQ(OnScreen(), five[3]);
    EXPECT_EQ(Shown(), (Counters{3, 4, 5, 1}));
    WalkToEndAndSave("same.exm");
    EXPECT_EQ(folder.read("same.exm"), test::TestFileBytes(five));

    dlg.Reset();
    dlg.OpenAt(file, 9);
    dlg.UpdateData(false);
    EXPECT_EQ(OnScreen(), five[4]);
    EXPECT_EQ(Shown(), (Counters{4, 5, 5, 0}));
    EXPECT_TRUE(services.allAnswered());
}

TEST_F(EditorTest, DeletingQuestionTwoLeavesOneAndThreeNumberedOneAndTwo) {
    Open("three.exm");
    Next();
    Delete();
    EXPECT_EQ(OnScreen(), three[2]);
    ExpectEndStepSaving("two.exm");
    Next();
    EXPECT_EQ(folder.read("two.exm"), test::TestFileBytes({three[0], three[2]}));
}

TEST_F(EditorTest, DeletingTheOnlyQuestion) {
    Open("one.exm");
    // No: the new test is empty, so saving refuses.
    services.expectQuestion(kDeleteQuestion, kDeleteTitle, true);
    services.expectQuestion(kEndQuestion, kEndTitle, false);
    services.expectWarning(kNothingKept);
    test::Click(dlg, IDC_DELETE_QUESTION);
    EXPECT_EQ(Shown(), (Counters{0, 1, 0, 0}));
    // Past the end, "Удалить" brings the end step back; yes: adding, as question 1.
    services.expectQuestion(kDeleteQuestion, kDeleteTitle, true);
    services.expectQuestion(kEndQuestion, kEndTitle, true);
    test::Click(dlg, IDC_DELETE_QUESTION);
    EXPECT_EQ(name(StateNow()), std::string(name(State::Adding)));
    EXPECT_EQ(Shown(), (Counters{0, 1, 0, 0}));
}

TEST_F(EditorTest, ChangedFieldsAndRightAnswerAreWhatIsKept) {
    Open("three.exm");
    ASSERT_EQ(test::CheckedRadio(dlg, IDC_RIGHT_ANSWER1), 1);
    test::CheckRadio(dlg, IDC_RIGHT_ANSWER1, 3);
    test::SetText(dlg, IDC_ANSWER3_TEXT, QString()); // an emptied answer keeps its number
    Next();
    services.expectSaveFile(folder.path("changed.exm"));
    test::Click(dlg, IDC_SAVE_TEST);
    Question changed = three[0];
    changed.right = 3;
    changed.answers[2].clear();
    const std::string bytes = folder.read("changed.exm");
    EXPECT_EQ(bytes, test::TestFileBytes({changed}));
    EXPECT_NE(bytes.find("\r\n3. \r\n`4. "), std::string::npos);
}

TEST_F(EditorTest, SavingMidWalkWritesOnlyWhatWasKeptAndCloses) {
    Open("five.exm");
    Next();
    Next();
    services.expectSaveFile(folder.path("two.exm"));
    test::Click(dlg, IDC_SAVE_TEST);
    EXPECT_TRUE(dlg.isEnded());
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(folder.read("two.exm"), test::TestFileBytes({five[0], five[1]}));
}

TEST_F(EditorTest, OpeningASecondFileMidWalkStartsAfresh) {
    Open("five.exm");
    Next();
    Next();
    Open("three.exm");
    EXPECT_EQ(Shown(), kAtFirst);
    EXPECT_EQ(OnScreen(), three[0]);
    WalkToEndAndSave("new.exm");
    EXPECT_EQ(folder.read("new.exm"), test::TestFileBytes(three));
}

TEST_F(EditorTest, CancelledSaveAfterTheEndStepKeepsTheEditorOpenPastTheEnd) {
    Open("one.exm");
    ExpectEndStepSaving(QString());
    Next();
    EXPECT_FALSE(dlg.isEnded());
    ExpectEndStepSaving("one-again.exm");
    Next();
    EXPECT_TRUE(dlg.isEnded());
    EXPECT_EQ(folder.read("one-again.exm"), test::TestFileBytes({three[0]}));
}

TEST_F(EditorTest, AddedQuestionsFollowTheKeptOnes) {
    Open("one.exm");
    ExpectEndStepAdding();
    Next();
    Fill({"Новое", "Новый вопрос", "а", "б", "в", "г"}, 2);
    services.expectQuestion(kAddMore, kAddTitle, true);
    test::Click(dlg, IDC_ADD_QUESTION);
    EXPECT_EQ(OnScreen(), (Question{"", "", {}, -1}));
    // A refused question stays in the fields, and adding goes on.
    Fill({"Ещё", "Ещё вопрос", "1", "2", "3", "4"}, -1);
    services.expectWarning(QStringLiteral("Вы должны отметить правильный ответ!"));
    test::Click(dlg, IDC_ADD_QUESTION);
    EXPECT_EQ(Text(dlg, IDC_QUESTION_TEXT), QStringLiteral("Ещё вопрос"));
    test::CheckRadio(dlg, IDC_RIGHT_ANSWER1, 0);
    services.expectQuestion(kAddMore, kAddTitle, false);
    services.expectSaveFile(folder.path("three.exm")); // over an existing file
    test::Click(dlg, IDC_ADD_QUESTION);
    EXPECT_TRUE(dlg.isEnded());
    EXPECT_EQ(folder.read("three.exm"),
              test::TestFileBytes(
                  {three[0],
                   {Cp("Новое"), Cp("Новый вопрос"), {Cp("а"), Cp("б"), Cp("в"), Cp("г")}, 2},
                   {Cp("Ещё"), Cp("Ещё вопрос"), {"1", "2", "3", "4"}, 0}}));
}

// --- Failures: the command ends and nothing changes.

TEST_F(EditorTest, AFailedSaveKeepsTheEditorOpenAndUnchanged) {
    Open("three.exm");
    Next();
    const std::string kept = dlg.m_strTestText;
    const Question onScreen = OnScreen();
    services.expectSaveFile(folder.path("missing/new.exm"));
    services.expectFileError(folder.nativePath("missing/new.exm"));
    test::Click(dlg, IDC_SAVE_TEST);
    EXPECT_FALSE(dlg.isEnded());
    EXPECT_EQ(Shown(), (Counters{1, 2, 3, 1}));
    EXPECT_EQ(OnScreen(), onScreen);
    EXPECT_EQ(dlg.m_strTestText, kept);
    // The walk goes on, and a later save has everything.
    WalkToEndAndSave("new.exm");
    EXPECT_EQ(folder.read("new.exm"), test::TestFileBytes(three));
}

TEST_F(EditorTest, AFailedSaveFromTheEndStepKeepsTheEditorOpen) {
    Open("one.exm");
    services.expectQuestion(kEndQuestion, kEndTitle, false);
    services.expectSaveFile(folder.path("missing/new.exm"));
    services.expectFileError(folder.nativePath("missing/new.exm"));
    Next();
    EXPECT_FALSE(dlg.isEnded());
    EXPECT_EQ(Shown(), (Counters{1, 1, 1, 0}));
}

TEST_F(EditorTest, AFileThatCannotBeReadEndsTheStepWithNothingChanged) {
    Open("three.exm");
    Next();
    ASSERT_TRUE(QFile::remove(folder.path("three.exm")));
    const Question onScreen = OnScreen();
    const std::string kept = dlg.m_strTestText;
    services.expectFileError(folder.nativePath("three.exm"));
    Next();
    services.expectQuestion(kDeleteQuestion, kDeleteTitle, true);
    services.expectFileError(folder.nativePath("three.exm"));
    test::Click(dlg, IDC_DELETE_QUESTION);
    EXPECT_EQ(Shown(), (Counters{1, 2, 3, 1}));
    EXPECT_EQ(OnScreen(), onScreen);
    EXPECT_EQ(dlg.m_strTestText, kept);
}

TEST_F(EditorTest, AFileThatCannotBeOpenedChangesNothing) {
    Open("three.exm");
    Next();
    services.expectOpenFile(folder.path("absent.exm"));
    services.expectFileError(folder.nativePath("absent.exm"));
    test::Click(dlg, IDC_OPEN_TEST);
    EXPECT_EQ(Shown(), (Counters{1, 2, 3, 1}));
    EXPECT_EQ(Text(dlg, IDC_TEST_FILE_NAME), QStringLiteral("three.exm"));
}

// --- Texts that would change how the new file reads are refused where they enter it.

struct Unsafe {
    const char* name;
    bool adding; // the "Добавить" commit, else "Следующий"
    int field;
    const char* text;
    const char* message; // nullptr: kept
};

void PrintTo(const Unsafe& c, std::ostream* os) {
    *os << c.name;
}

class EditorUnsafeText : public EditorTest, public ::testing::WithParamInterface<Unsafe> {};

TEST_P(EditorUnsafeText, IsRefusedBeforeAnythingIsKept) {
    const Unsafe& u = GetParam();
    Open("one.exm");
    if (u.adding) {
        ExpectEndStepAdding();
        Next();
        FillNew();
    }
    test::SetText(dlg, u.field, QString::fromUtf8(u.text));
    const Counters before = Shown();
    if (!u.message) {
        if (u.adding)
            services.expectQuestion(kAddMore, kAddTitle, true);
        else
            ExpectEndStepSaving(QString());
        test::Click(dlg, u.adding ? IDC_ADD_QUESTION : IDC_NEXT_QUESTION);
        EXPECT_NE(dlg.m_strTestText.find(Cp(u.text)), std::string::npos);
        return;
    }
    const std::string kept = dlg.m_strTestText;
    services.expectWarning(QString::fromUtf8(u.message));
    test::Click(dlg, u.adding ? IDC_ADD_QUESTION : IDC_NEXT_QUESTION);
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(dlg.m_strTestText, kept);
    EXPECT_EQ(Text(dlg, u.field), QString::fromUtf8(u.text));
}

const std::string kTildeUtf8 = kTilde.toStdString();
const std::string kBackquoteUtf8 = kBackquote.toStdString();

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorUnsafeText,
    ::testing::Values(
        Unsafe{"NextTildeInInfo", false, IDC_INFO_TEXT, "до ~ после", kTildeUtf8.c_str()},
        Unsafe{"NextTildeInAnswer", false, IDC_ANSWER4_TEXT, "~", kTildeUtf8.c_str()},
        Unsafe{"NextBackquoteInAnswer", false, IDC_ANSWER2_TEXT, "a`b", kBackquoteUtf8.c_str()},
        Unsafe{"NextLineBreak", false, IDC_QUESTION_TEXT, "a\nb",
               "Нельзя использовать перевод строки: каждый текст занимает одну строку файла!"},
        Unsafe{"NextBackquoteInQuestionKept", false, IDC_QUESTION_TEXT, "Что такое `x`?", nullptr},
        Unsafe{"NextEmptyAnswerKept", false, IDC_ANSWER1_TEXT, "", nullptr},
        Unsafe{"AddTildeInQuestion", true, IDC_QUESTION_TEXT, "~Окay!", kTildeUtf8.c_str()},
        Unsafe{"AddBackquoteInAnswer", true, IDC_ANSWER3_TEXT, "`", kBackquoteUtf8.c_str()},
        Unsafe{"AddByte1A", true, IDC_INFO_TEXT, "\x1A",
               "Нельзя использовать символ с кодом 1A: он означает конец файла!"},
        Unsafe{"AddBackquoteInInfoKept", true, IDC_INFO_TEXT, "`", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A hand-made file whose last block is incomplete: the walk shows that block with the EndLine in
// one of its fields, and adding after it must still be possible although more questions were
// kept than the file's count.
TEST_F(EditorTest, AnIncompleteLastBlockCanBeKeptAndFollowedByNewQuestions) {
    const auto two = test::NumberedQuestions(2);
    std::string bytes = test::TestFileBytes(two);
    bytes.insert(bytes.size() - 6, Cp("Лишняя строка\r\n3. Лишний вопрос\r\n"));
    folder.write("partial.exm", bytes);
    Open("partial.exm");
    EXPECT_EQ(Shown(), (Counters{0, 1, 2, 1}));
    Next();
    Next();
    EXPECT_EQ(Text(dlg, IDC_QUESTION_TEXT), QStringLiteral("Лишний вопрос"));
    EXPECT_EQ(Text(dlg, IDC_ANSWER1_TEXT), QStringLiteral("ay!")); // "~Окay!" less 3 characters
    test::SetText(dlg, IDC_ANSWER1_TEXT, QStringLiteral("~Окay!"));
    services.expectWarning(kTilde);
    Next();
    test::SetText(dlg, IDC_ANSWER1_TEXT, QStringLiteral("Ответ"));
    ExpectEndStepAdding();
    Next();
    EXPECT_EQ(name(StateNow()), std::string(name(State::Adding)));
    EXPECT_EQ(Shown(), (Counters{3, 4, 2, 0}));
    FillNew();
    services.expectQuestion(kAddMore, kAddTitle, false);
    services.expectSaveFile(folder.path("fixed.exm"));
    test::Click(dlg, IDC_ADD_QUESTION);
    EXPECT_TRUE(dlg.isEnded());
    const std::string written = folder.read("fixed.exm");
    EXPECT_NE(written.find(Cp("3. Лишний вопрос\r\n1. Ответ\r\n")), std::string::npos);
    EXPECT_NE(written.find(Cp("4. Новый вопрос\r\n")), std::string::npos);
}

TEST_F(EditorTest, ResetBeforeShowingAgainClearsTheWalk) {
    Open("three.exm");
    Next();
    test::Click(dlg, IDOK);
    dlg.DestroyWindow();
    dlg.Reset();
    dlg.Create();
    dlg.window()->show();
    EXPECT_EQ(Shown(), kUntouched);
    EXPECT_EQ(Text(dlg, IDC_INFO_TEXT), QString());
    EXPECT_EQ(Text(dlg, IDC_TEST_FILE_NAME), QString());
    services.expectWarning(kOpenFirst);
    Next();
    services.expectWarning(kNothingKept);
    test::Click(dlg, IDC_SAVE_TEST);
}

} // namespace
} // namespace examora
