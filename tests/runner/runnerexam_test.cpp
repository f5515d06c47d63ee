// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandids.h"
#include "dataexchange.h"
#include "examsettings.h"
#include "groupframe.h"
#include "journal.h"
#include "journalids.h"
#include "resultsdlg.h"
#include "runnerdlg.h"
#include "runnerids.h"
#include "runnertesthelpers.h"
#include "sampledata.h"
#include "scriptedservices.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace examora {
namespace {

const QString kResultsCaption = QStringLiteral("Examora ::: Результаты");
const QString kLeave = QStringLiteral("Тест не завершен. Выйти?");

// The main window on a copy of arithmetic.exm with exam settings beside it, a journal in the
// temporary folder and a clock the test moves.
struct RunnerExamTest : ::testing::Test {
    QTemporaryDir dir;
    test::ScriptedServices services;
    QString testPath = dir.filePath(QStringLiteral("arithmetic.exm"));
    QString journalPath = dir.filePath(QStringLiteral("journal.sqlite"));
    std::unique_ptr<Journal> journal = std::make_unique<Journal>();
    std::unique_ptr<CRunnerDlg> main = std::make_unique<CRunnerDlg>();
    qint64 now = 0;

    void SetUp() override {
        ASSERT_TRUE(QFile::copy(test::ExamplePath("arithmetic.exm"), testPath));
        ExamSettings exam = ExamSettings::ForAnyTest();
        writeExam(exam);
    }
    void writeExam(const ExamSettings& exam) {
        ASSERT_FALSE(WriteExamSettingsFile(NativePath(testPath), exam));
    }
    void start(const AppSettings& settings = {}) {
        Journal::Config config;
        config.localPath = journalPath;
        ASSERT_EQ(journal->open(config), QString());
        main->SetJournal(journal.get());
        main->SetSettings(settings);
        main->SetClock([this] { return now; });
        main->Create();
        main->window()->show();
        QCoreApplication::processEvents();
    }
    // The program ends without a word, as a kill or a power cut ends it.
    void crash() {
        main.reset();
        journal.reset();
        journal = std::make_unique<Journal>();
        main = std::make_unique<CRunnerDlg>();
    }
    // The question of the next start about the run the crash left, read from the journal.
    QString leftOverQuestion(QUuid* id = nullptr) {
        Journal peek;
        Journal::Config config;
        config.localPath = journalPath;
        EXPECT_EQ(peek.open(config), QString());
        const auto kept = peek.local()->openRuns();
        if (!kept || kept->size() != 1) {
            ADD_FAILURE() << "no run left";
            return {};
        }
        const JournalRecord& left = kept->front().record;
        if (id)
            *id = left.id;
        return QStringLiteral("Тест «arithmetic.exm» (начат %1) не был завершен: отвечено "
                              "вопросов: %2 из 5.\n\nПродолжить тест?")
            .arg(left.startedUtc.toOffsetFromUtc(left.startedOffset)
                     .toString(QStringLiteral("dd.MM.yyyy HH:mm")))
            .arg(left.answers.size());
    }
    QString text(int id) const { return ControlText(main->control(id)); }
    void click(int id) { QTest::mouseClick(main->control(id), Qt::LeftButton); }
    void open() {
        services.expectOpenFile(testPath);
        click(IDC_START);
    }
    // The button (0..3) that shows the marked answer of the question shown.
    int rightButton() const {
        for (int b = 0; b < 4; ++b)
            if (main->run().answerLines[static_cast<std::size_t>(b)].find('`') != std::string::npos)
                return b;
        return -1;
    }
    void answer(bool right) {
        const int b = rightButton();
        ASSERT_GE(b, 0);
        click(IDC_ANSWER1 + (right ? b : (b + 1) % 4));
    }
    std::vector<JournalRecord> stored() {
        std::vector<JournalRecord> out;
        const auto rows = journal->local()->list();
        for (const JournalRecord& r : *rows)
            out.push_back(*journal->local()->details(r.id));
        return out;
    }
    bool waitUntil(const std::function<bool()>& done) {
        QDeadlineTimer deadline(10000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
};

TEST_F(RunnerExamTest, AShuffledRunHidesTheCounterAndIsRecordedWithItsLastAnswer) {
    const std::string testBytes = test::ReadBytes(testPath);
    const std::string examBytes = test::ReadBytes(testPath + QStringLiteral(".exam"));
    start();
    open();
    ASSERT_TRUE(main->exam());
    ASSERT_TRUE(main->run().order.ShufflesQuestions());
    std::vector<int> shownBlocks;
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(text(IDC_CORRECT), QStringLiteral("—"));
        EXPECT_TRUE(text(IDC_QUESTION).startsWith(QStringLiteral("%1. ").arg(p + 1)));
        EXPECT_TRUE(main->control<QPlainTextEdit>(IDC_QUESTION)->isReadOnly());
        shownBlocks.push_back(main->run().order.BlockAt(p));
        answer(p != 1);
    }
    // Recorded now, though the results were never opened.
    const auto records = stored();
    ASSERT_EQ(records.size(), 1u);
    const JournalRecord& r = records.front();
    EXPECT_EQ(r.end, RunEnd::Finished);
    EXPECT_EQ(r.correctCount, 4);
    EXPECT_EQ(r.examSettings, QString::fromLatin1(FormatExamSettings(ExamSettings::ForAnyTest())));
    EXPECT_FALSE(r.orderSeed.isEmpty());
    ASSERT_EQ(r.answers.size(), 5u);
    for (const JournalAnswer& a : r.answers) {
        const int position = a.shownNumber - 1;
        ASSERT_GE(position, 0);
        EXPECT_EQ(a.questionNumber, shownBlocks[static_cast<std::size_t>(position)] + 1);
        EXPECT_EQ(main->run().order.AnswersOf(a.questionNumber -
                                              1)[static_cast<std::size_t>(a.shownButton - 1)],
                  a.button - 1);
        EXPECT_EQ(a.right, position != 1);
    }
    EXPECT_TRUE(journal->local()->openRuns()->empty());
    EXPECT_EQ(text(IDC_CORRECT), QStringLiteral("4")) << "shown once the run is over";

    QString line;
    std::string list;
    services.expectModal(kResultsCaption, [&](Dialog& d) {
        line = ControlText(d.control(IDC_JOURNAL_LINE));
        list = static_cast<CResultsDlg&>(d).m_strWrongList;
        d.SendCommand(IDOK);
    });
    click(IDC_RESULTS);
    EXPECT_EQ(line, QStringLiteral("Результат записан в журнал"));
    ASSERT_EQ(main->run().wrongAnswers.size(), 1u);
    EXPECT_EQ(list, main->run().wrongAnswers[0] + "\r\n");
    EXPECT_EQ(list.substr(0, 3), "2. ") << "the question as the pupil saw it";
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(test::ReadBytes(testPath), testBytes);
    EXPECT_EQ(test::ReadBytes(testPath + QStringLiteral(".exam")), examBytes);
    // Over, the window closes without a question.
    click(IDOK);
    EXPECT_TRUE(main->isEnded());
}

struct LeaveCase {
    const char* name;
    std::function<void(Dialog&)> act;
};
void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class RunnerExamLeave : public RunnerExamTest, public ::testing::WithParamInterface<LeaveCase> {};

// Every way of ending the window asks first; "Нет" keeps the run, "Да" records it unfinished.
TEST_P(RunnerExamLeave, AsksFirstAndRecordsTheRunUnfinished) {
    start();
    open();
    answer(true);
    services.expectQuestion(kLeave, QStringLiteral("Examora"), false,
                            MessageButtons::YesNoNoDefault);
    GetParam().act(*main);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_FALSE(main->isEnded());
    EXPECT_TRUE(stored().empty());
    answer(false);

    services.expectQuestion(kLeave, QStringLiteral("Examora"), true,
                            MessageButtons::YesNoNoDefault);
    GetParam().act(*main);
    EXPECT_TRUE(main->isEnded());
    const auto records = stored();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().end, RunEnd::Stopped);
    EXPECT_EQ(records.front().answers.size(), 2u);
    EXPECT_EQ(records.front().correctCount, 1);
    EXPECT_EQ(records.front().mark, 4) << "what was not answered counts as wrong";
    EXPECT_TRUE(journal->local()->openRuns()->empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RunnerExamLeave,
    ::testing::Values(
        LeaveCase{"ExitButton",
                  [](Dialog& d) { QTest::mouseClick(d.control(IDOK), Qt::LeftButton); }},
        LeaveCase{"EnterOnExit",
                  [](Dialog& d) {
                      d.control(IDOK)->setFocus();
                      QTest::keyClick(d.control(IDOK), Qt::Key_Return);
                  }},
        LeaveCase{"ExitMenu", [](Dialog& d) { d.menuAction(ID_FILE_EXIT)->trigger(); }},
        LeaveCase{"CloseBox", [](Dialog& d) { d.window()->close(); }},
        LeaveCase{"SystemClose", [](Dialog& d) { d.SendSysCommand(SC_CLOSE); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunnerExamTest, EscapeIsRefusedDuringTheRunAndTheTeachersCommandsToo) {
    start();
    open();
    QTest::keyClick(main->window(), Qt::Key_Escape);
    EXPECT_FALSE(main->isEnded());
    EXPECT_EQ(services.beeps(), 1);
    for (int command :
         {ID_EDIT_TEST, ID_BUILD_TEST, ID_EXPORT_TEST, ID_CHECK_TEST, ID_SETTINGS, ID_JOURNAL}) {
        services.expectWarning(QStringLiteral("Во время теста это недоступно."));
        main->menuAction(command)->trigger();
        EXPECT_TRUE(services.allAnswered()) << command;
    }
    for (int p = 0; p < 5; ++p)
        answer(true);
    // Over, Escape ends the window as it always did.
    QTest::keyClick(main->window(), Qt::Key_Escape);
    EXPECT_TRUE(main->isEnded());
    EXPECT_EQ(main->result(), IDCANCEL);
}

TEST_F(RunnerExamTest, ATimeLimitShowsTheTimeLeftAndEndsTheRunWhenItIsUp) {
    ExamSettings exam;
    exam.timeLimitMinutes = 1;
    writeExam(exam);
    start();
    open();
    EXPECT_EQ(static_cast<GroupFrame*>(main->control(IDC_CURRENT_ANSWER_FRAME))->title(),
              QStringLiteral("Осталось:"));
    EXPECT_EQ(text(IDC_CURRENT_ANSWER), QStringLiteral("1:00"));
    EXPECT_EQ(text(IDC_CORRECT), QStringLiteral("0")) << "this exam shows the counter";
    answer(true);
    answer(false);
    now = 30'500;
    ASSERT_TRUE(waitUntil([&] { return text(IDC_CURRENT_ANSWER) == QStringLiteral("0:30"); }));
    EXPECT_FALSE(main->run().IsOver());

    services.expectWarning(QStringLiteral("Время вышло! Просмотрите Ваш результат!"));
    now = 60'000;
    ASSERT_TRUE(waitUntil([&] { return main->run().IsOver(); }));
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(text(IDC_CURRENT_ANSWER), QStringLiteral("0:00"));
    EXPECT_EQ(text(IDC_INFO), QStringLiteral("Время вышло! Тест завершен."));
    const auto records = stored();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().end, RunEnd::TimeUp);
    EXPECT_EQ(records.front().answers.size(), 2u);
    EXPECT_EQ(records.front().correctCount, 1);
    EXPECT_EQ(records.front().mark, 4);

    services.expectWarning(QStringLiteral("Тест завершен! Просмотрите Ваш результат!"));
    click(IDC_ANSWER1);
    QString figures;
    services.expectModal(kResultsCaption, [&](Dialog& d) {
        figures = ControlText(d.control(IDC_RESULT_CORRECT)) + ' ' +
                  ControlText(d.control(IDC_RESULT_TOTAL)) + ' ' +
                  ControlText(d.control(IDC_RESULT_MARK));
        d.SendCommand(IDOK);
    });
    click(IDC_RESULTS);
    EXPECT_EQ(figures, QStringLiteral("1 5 4"));
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(stored().size(), 1u);
}

// What a crash leaves is offered at the next start and goes on where it stood: same order, same
// answers, the time already used, and one record in the end under the run's own id.
TEST_F(RunnerExamTest, ARunCutShortByACrashGoesOnAtTheNextStart) {
    ExamSettings exam = ExamSettings::ForAnyTest();
    exam.timeLimitMinutes = 10;
    writeExam(exam);
    start();
    open();
    answer(true);
    answer(false);
    now = 95'000;
    answer(true);
    const std::string shownQuestion = main->run().questionText;
    const std::string shownAnswers = main->run().answersText;
    crash();
    QUuid id;
    const QString question = leftOverQuestion(&id);
    EXPECT_TRUE(question.contains(QStringLiteral("отвечено вопросов: 3 из 5")));
    services.expectQuestion(question, QStringLiteral("Examora"), true);
    now = 0;
    start();
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(main->run().questionText, shownQuestion);
    EXPECT_EQ(main->run().answersText, shownAnswers);
    EXPECT_EQ(text(IDC_QUESTION).left(3), QStringLiteral("4. "));
    EXPECT_EQ(text(IDC_CURRENT_ANSWER), QStringLiteral("8:25"));
    answer(true);
    answer(true);
    const auto records = stored();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().id, id);
    EXPECT_EQ(records.front().end, RunEnd::Finished);
    EXPECT_EQ(records.front().correctCount, 4);
    EXPECT_EQ(records.front().answers.size(), 5u);
    EXPECT_TRUE(journal->local()->openRuns()->empty());
}

// The next start is of a newer program, whose journal upgrades the older file on a thread of its
// own: the run is offered once, whether the upgrade ends before the window looks or after.
TEST_F(RunnerExamTest, ARunCutShortInAnOlderJournalIsOfferedOnceItsUpgradeIsDone) {
    start();
    open();
    answer(true);
    answer(false);
    crash();
    const QString question = leftOverQuestion();
    ASSERT_EQ(test::MakeJournalOlder(journalPath, kRussianOrderSchemaVersion - 1), QString());
    services.expectQuestion(question, QStringLiteral("Examora"), true);
    start();
    ASSERT_TRUE(waitUntil([this] { return services.allAnswered(); }));
    EXPECT_FALSE(journal->upgrading());
    EXPECT_EQ(main->run().answerFacts.size(), 2u) << "the run goes on where it stood";
    answer(true);
    answer(true);
    answer(true);
    const auto records = stored();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().answers.size(), 5u);
}

TEST_F(RunnerExamTest, ARunNotContinuedIsRecordedUnfinishedAndAChangedTestIsNotContinued) {
    start();
    open();
    answer(true);
    answer(true);
    crash();
    services.expectQuestion(leftOverQuestion(), QStringLiteral("Examora"), false);
    start();
    auto records = stored();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().end, RunEnd::Interrupted);
    EXPECT_EQ(records.front().answers.size(), 2u);
    EXPECT_TRUE(main->run().testPath.empty());

    // The teacher changed the test meanwhile: the answers kept would not fit it.
    open();
    answer(true);
    crash();
    test::WriteBytes(testPath, test::ReadBytes(testPath) + "\r\n");
    services.expectQuestion(leftOverQuestion(), QStringLiteral("Examora"), true);
    services.expectWarning(QStringLiteral("Тест «arithmetic.exm» нельзя продолжить: файл теста "
                                          "изменился или не открывается. Начатый тест записан в "
                                          "журнал как незавершенный."));
    start();
    EXPECT_TRUE(services.allAnswered());
    records = stored();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(main->run().testPath.empty());
}

TEST_F(RunnerExamTest, NoEarlierResultAfterANewPupilsNameOrAFailedOpen) {
    ASSERT_TRUE(QFile::remove(testPath + QStringLiteral(".exam")));
    AppSettings settings;
    settings.examMode = true;
    settings.askPupilName = true;
    start(settings);
    auto name = [this](const QString& who) {
        services.expectModal(QStringLiteral("Examora ::: Ученик"), [who](Dialog& d) {
            test::TypeText(d.control(IDC_PUPIL_NAME), who);
            d.SendCommand(IDOK);
        });
    };
    name(QStringLiteral("Иванов Петя"));
    open();
    EXPECT_EQ(*main->exam(), ExamSettings::ForAnyTest()) << "the computer's exam mode";
    for (int p = 0; p < 5; ++p)
        answer(true);
    // The next pupil cancels the file dialog: the window shows nothing of the run before.
    name(QStringLiteral("Сидорова Аня"));
    services.expectOpenFile(QString());
    click(IDC_START);
    EXPECT_EQ(text(IDC_INFO), QStringLiteral("Для начала работы программы загрузите файл тестов!"));
    services.expectWarning(QStringLiteral("Вы должны ответить на все вопросы!"));
    click(IDC_RESULTS);

    // A run, then a test that cannot be read: again nothing of the run before.
    name(QStringLiteral("Сидорова Аня"));
    open();
    for (int p = 0; p < 5; ++p)
        answer(false);
    const QString missing = dir.filePath(QStringLiteral("нет.exm"));
    name(QStringLiteral("Орлов Миша"));
    services.expectOpenFile(missing);
    services.expectFileError(NativePath(missing));
    click(IDC_START);
    services.expectWarning(QStringLiteral("Вы должны ответить на все вопросы!"));
    click(IDC_RESULTS);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(stored().size(), 2u);
}

// A computer in exam mode takes a test's own file only where it is stricter: a pupil who wrote
// one with every rule off still gets a shuffled run with the counter hidden.
TEST_F(RunnerExamTest, OnAComputerInExamModeATestsOwnRulesOnlyAddToItsRules) {
    ExamSettings loose;
    loose.timeLimitMinutes = 15;
    writeExam(loose);
    AppSettings settings;
    settings.examMode = true;
    start(settings);
    open();
    ExamSettings expected = ExamSettings::ForAnyTest();
    expected.timeLimitMinutes = 15;
    ASSERT_TRUE(main->exam());
    EXPECT_EQ(*main->exam(), expected);
    EXPECT_TRUE(main->run().order.ShufflesQuestions());
    EXPECT_EQ(text(IDC_CORRECT), QStringLiteral("—"));
}

TEST_F(RunnerExamTest, SettingsThatCannotBeReadKeepTheTestClosed) {
    test::WriteBytes(testPath + QStringLiteral(".exam"),
                     "ShuffleQuestions=1\r\nHideCounters=да\r\n");
    start();
    services.expectOpenFile(testPath);
    services.expectWarning(QStringLiteral("Настройки экзамена не читаются (%1, строка 2): значение "
                                          "параметра «HideCounters» — 0 или 1. Тест не открыт.")
                               .arg(testPath + QStringLiteral(".exam")));
    click(IDC_START);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_TRUE(main->run().testPath.empty());
    EXPECT_FALSE(main->exam());
}

} // namespace
} // namespace examora
