// SPDX-License-Identifier: GPL-3.0-or-later
// The class server's tests through the windows, on a real server: the teacher publishes, a
// pupil takes the test in the main window, the room shows it, and with the server away the
// pupil is told so and takes a test from a file as always.
#include "classdlg.h"
#include "classroomfixture.h"
#include "commandids.h"
#include "dataexchange.h"
#include "journal.h"
#include "journalids.h"
#include "modalanswer.h"
#include "publishdlg.h"
#include "runnerdlg.h"
#include "runnerids.h"
#include "runnertesthelpers.h"
#include "scriptedservices.h"
#include "servertestdlg.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <map>

namespace examora {
namespace {

using test::ClassroomTest;
using test::ModalAnswer;
using test::WaitUntil;

const QString kResultsCaption = QStringLiteral("Examora ::: Результаты");

// "Начало" offers the server's tests: answers the dialog once its list has come.
bool chooseInStart(QWidget* modal, bool fromFile) {
    auto* dlg = qobject_cast<CServerTestDlg*>(modal);
    if (!dlg || dlg->status()->text().contains(QStringLiteral("читается")))
        return false;
    QTest::mouseClick(fromFile ? dlg->fileButton() : dlg->startButton(), Qt::LeftButton);
    return true;
}

struct ClassroomWindows : ClassroomTest {
    test::ScriptedServices services;
    Journal journal;
    CRunnerDlg main;

    void startPupil(const ServerSettings& server, bool examMode = false) {
        AppSettings s;
        s.examMode = examMode;
        s.useServer = true;
        s.server = server;
        Journal::Config config;
        config.localPath = dir.filePath(QStringLiteral("pupil.sqlite"));
        config.useServer = true;
        config.server = server;
        ASSERT_EQ(journal.open(config), QString());
        main.SetSettings(s);
        main.SetJournal(&journal);
        main.Create();
        main.window()->show();
    }
    void click(int id) { QTest::mouseClick(main.control(id), Qt::LeftButton); }
};

TEST_F(ClassroomWindows, ATeacherPublishesAPupilTakesItAndTheRoomShowsTheMark) {
    // The teacher: title and class chosen in the dialog, the outcome said in it.
    QString error;
    auto test = ReadTestToPublish(testPath, &error);
    ASSERT_TRUE(test) << error.toStdString();
    {
        CPublishDlg publish(settings(teacher), *test);
        publish.titleEdit()->setText(QStringLiteral("Столицы"));
        EXPECT_EQ(publish.attemptsBox()->text(), QStringLiteral("без ограничения"));
        publish.attemptsBox()->setValue(1);
        QSignalSpy done(&publish, &CPublishDlg::finished);
        QTest::mouseClick(publish.publishButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return done.count() == 1; }, 20000));
        EXPECT_EQ(done.at(0).at(0).toBool(), true) << publish.status()->text().toStdString();
        EXPECT_EQ(publish.publishedVersion(), 1);
        EXPECT_TRUE(publish.status()->text().contains(QStringLiteral("опубликован, версия 1")));
        EXPECT_FALSE(publish.publishButton()->isEnabled());
    }
    CClassDlg room(settings(teacher));
    ASSERT_TRUE(WaitUntil([&] { return room.testsTable()->rowCount() == 1; }, 20000))
        << room.status()->text().toStdString();
    EXPECT_EQ(room.testsTable()->item(0, 0)->text(), QStringLiteral("Столицы"));
    EXPECT_EQ(room.testsTable()->item(0, 5)->text(), QStringLiteral("открыт"));

    // The pupil: "Начало" → "Тест с сервера", five answers, the results from the server.
    startPupil(settings(pupil));
    {
        ModalAnswer choose([](QWidget* m) { return chooseInStart(m, false); });
        click(IDC_START);
        ASSERT_TRUE(WaitUntil([&] { return main.run().questionCount == 5; }, 20000));
    }
    EXPECT_EQ(ControlText(main.control(IDC_FILENAME)), QStringLiteral("Столицы"));
    EXPECT_FALSE(ControlText(main.control(IDC_ANSWERS)).contains(QLatin1Char('`')));
    ASSERT_TRUE(WaitUntil([&] { return room.roomTable()->rowCount() == 1; }, 20000));
    EXPECT_EQ(room.roomTable()->item(0, 3)->text(), QStringLiteral("1 из 5"));
    for (const int button : {1, 3, 1, 1, 4})
        click(IDC_ANSWER1 + button - 1);
    // The last answer asked for the mark: the room has it before the pupil looks.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return room.roomTable()->rowCount() == 1 &&
                   room.roomTable()->item(0, 4)->text() == QStringLiteral("да");
        },
        20000));
    EXPECT_EQ(room.roomTable()->item(0, 5)->text(), QStringLiteral("12"));
    QString correct, mark, wrong, line;
    services.expectModal(kResultsCaption, [&](Dialog& d) {
        correct = ControlText(d.control(IDC_RESULT_CORRECT));
        mark = ControlText(d.control(IDC_RESULT_MARK));
        wrong = ControlText(d.control(IDC_WRONG_LIST));
        d.SendCommand(IDOK);
    });
    click(IDC_RESULTS);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(correct, QStringLiteral("3"));
    EXPECT_EQ(mark, QStringLiteral("12"));
    EXPECT_TRUE(wrong.contains(QStringLiteral("Город на Неве?(2) САНКТ-ПЕТЕРБУРГ(4) ЛЕНИНГРАД")))
        << wrong.toStdString();
    EXPECT_TRUE(wrong.contains(QStringLiteral("Столица Атлантиды?"))) << wrong.toStdString();

    // One attempt was allowed: the next start is refused in Russian, and nothing is shown of it.
    services.expectWarning(QStringLiteral("Тест «Столицы» с сервера не начат: Попытки пройти этот "
                                          "тест закончились: их было 1.\n\nТесты из файлов "
                                          "работают как обычно."));
    {
        ModalAnswer choose([](QWidget* m) { return chooseInStart(m, false); });
        click(IDC_START);
        ASSERT_TRUE(WaitUntil([&] { return services.allAnswered(); }, 20000));
    }
    EXPECT_EQ(room.roomTable()->rowCount(), 1);

    // Closed from the window: no longer offered.
    room.testsTable()->selectRow(0);
    QTest::mouseClick(room.closeButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return room.testsTable()->rowCount() == 1 &&
                   room.testsTable()->item(0, 5)->text() == QStringLiteral("закрыт");
        },
        20000));
    EXPECT_TRUE(open(pupil)->openTests()->empty());
}

// The pupil closed the program while the server was away: the answers and the request for the
// mark wait on the computer, and the next start shows the mark once the server has given it.
TEST_F(ClassroomWindows, AMarkThatComesAfterTheProgramWasClosedIsShownAtTheNextStart) {
    QString error;
    auto test = ReadTestToPublish(testPath, &error);
    ASSERT_TRUE(test) << error.toStdString();
    auto teacherSide = open(teacher);
    ASSERT_EQ(teacherSide->publish(*test), 1);
    const qint64 id = teacherSide->tests()->at(0).id;
    const QUuid run = QUuid::createUuid();
    ASSERT_TRUE(open(pupil)->startRun(run, id, QStringLiteral("Аня"), QStringLiteral("pc1")));
    {
        ServerSettings away = settings(pupil);
        away.port = 1;
        Journal closed;
        Journal::Config config;
        config.localPath = dir.filePath(QStringLiteral("pupil.sqlite"));
        config.useServer = true;
        config.server = away;
        ASSERT_EQ(closed.open(config), QString());
        const QString runId = run.toString(QUuid::WithoutBraces);
        for (int q = 1; q <= 5; ++q)
            ASSERT_GT(closed.queueCall(QString::fromLatin1(kAnswerFunction), {runId, q, 1}), 0);
        ASSERT_GT(closed.queueCall(QString::fromLatin1(kFinishFunction), {runId},
                                   QStringLiteral("Столицы")),
                  0);
    }
    QString mark, line;
    services.expectModal(kResultsCaption, [&](Dialog& d) {
        mark = ControlText(d.control(IDC_RESULT_MARK));
        line = ControlText(d.control(IDC_JOURNAL_LINE));
        d.SendCommand(IDOK);
    });
    startPupil(settings(pupil));
    ASSERT_TRUE(WaitUntil([&] { return services.allAnswered(); }, 30000));
    EXPECT_EQ(mark, QStringLiteral("4")); // only the first question answered right
    EXPECT_EQ(line, QStringLiteral("Оценка с сервера за тест «Столицы»"));
    // Shown once: a later start has nothing to show.
    EXPECT_TRUE(journal.local()->unshownReplies(QString::fromLatin1(kFinishFunction))->empty());
}

// A computer in exam mode gives a server test the exam rules too: shuffled, the counter hidden;
// the answers reach the server in the test's own numbering, and the server's figures are kept in
// this computer's journal, without the answers' rightness.
TEST_F(ClassroomWindows, OnAComputerInExamModeAServerTestIsShuffledAndTheServerMarksIt) {
    QString error;
    auto test = ReadTestToPublish(testPath, &error);
    ASSERT_TRUE(test) << error.toStdString();
    ASSERT_EQ(open(teacher)->publish(*test), 1);
    startPupil(settings(pupil), true);
    {
        ModalAnswer choose([](QWidget* m) { return chooseInStart(m, false); });
        click(IDC_START);
        ASSERT_TRUE(WaitUntil([&] { return main.run().questionCount == 5; }, 20000));
    }
    ASSERT_TRUE(main.exam());
    EXPECT_TRUE(main.exam()->shuffleQuestions && main.exam()->shuffleAnswers);
    EXPECT_TRUE(main.run().order.IsShuffled());
    const std::map<int, int> chosen = {{1, 1}, {2, 3}, {3, 1}, {4, 1}, {5, 4}}; // file's numbers
    while (!main.run().IsOver()) {
        EXPECT_EQ(ControlText(main.control(IDC_CORRECT)), QStringLiteral("—"));
        const int block = main.run().order.BlockAt(static_cast<int>(main.run().answerFacts.size()));
        const std::array<int, 4> behind = main.run().order.AnswersOf(block);
        const int want = chosen.at(block + 1) - 1;
        click(IDC_ANSWER1 +
              static_cast<int>(std::find(behind.begin(), behind.end(), want) - behind.begin()));
    }
    for (const AnswerFact& fact : main.run().answerFacts)
        EXPECT_EQ(fact.button, chosen.at(fact.questionNumber));
    QString mark;
    services.expectModal(kResultsCaption, [&](Dialog& d) {
        mark = ControlText(d.control(IDC_RESULT_MARK));
        d.SendCommand(IDOK);
    });
    click(IDC_RESULTS);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(mark, QStringLiteral("12"));
    EXPECT_EQ(ControlText(main.control(IDC_CORRECT)), QStringLiteral("3"));
    EXPECT_TRUE(journal.local()->openRuns()->empty());
    const auto records = journal.local()->list();
    ASSERT_TRUE(records && records->size() == 1u);
    const auto record = journal.local()->details(records->front().id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->testFileName, QStringLiteral("столицы"));
    EXPECT_EQ(record->correctCount, 3);
    EXPECT_EQ(record->mark, 12);
    EXPECT_TRUE(record->answers.empty());
    EXPECT_TRUE(record->wrongList.contains(QStringLiteral("Город на Неве?")));
    // The server has the run: this record stays here.
    EXPECT_EQ(journal.local()->outboxCount(), 0);
}

// A time limit published with the test: the clock runs out, the server marks what was answered
// and judges by its own clock that the time was up.
TEST_F(ClassroomWindows, AServerTestsTimeLimitEndsTheRunAndTheServerMarksWhatWasAnswered) {
    QFile exam(testPath + QStringLiteral(".exam"));
    ASSERT_TRUE(exam.open(QIODevice::WriteOnly));
    exam.write("HideCounters=1\r\nTimeLimitMinutes=1\r\n");
    exam.close();
    QString error;
    auto test = ReadTestToPublish(testPath, &error);
    ASSERT_TRUE(test) << error.toStdString();
    ASSERT_EQ(open(teacher)->publish(*test), 1);
    qint64 now = 0;
    main.SetClock([&now] { return now; });
    startPupil(settings(pupil));
    {
        ModalAnswer choose([](QWidget* m) { return chooseInStart(m, false); });
        click(IDC_START);
        ASSERT_TRUE(WaitUntil([&] { return main.run().questionCount == 5; }, 20000));
    }
    EXPECT_EQ(ControlText(main.control(IDC_CURRENT_ANSWER)), QStringLiteral("1:00"));
    EXPECT_FALSE(main.run().order.IsShuffled());
    click(IDC_ANSWER1);     // right
    click(IDC_ANSWER1 + 1); // wrong
    // The server's clock must see the minute gone too.
    ASSERT_TRUE(server.sql(database, QStringLiteral("UPDATE runs SET started_utc = now() - "
                                                    "interval '2 minutes'")));
    services.expectWarning(QStringLiteral("Время вышло! Просмотрите Ваш результат!"));
    now = 60'000;
    ASSERT_TRUE(WaitUntil([&] { return main.run().IsOver(); }, 20000));
    EXPECT_TRUE(services.allAnswered());
    QString figures, wrong;
    services.expectModal(kResultsCaption, [&](Dialog& d) {
        figures = ControlText(d.control(IDC_RESULT_CORRECT)) + ' ' +
                  ControlText(d.control(IDC_RESULT_TOTAL)) + ' ' +
                  ControlText(d.control(IDC_RESULT_MARK));
        wrong = ControlText(d.control(IDC_WRONG_LIST));
        d.SendCommand(IDOK);
    });
    click(IDC_RESULTS);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(figures, QStringLiteral("1 5 4"));
    EXPECT_TRUE(wrong.contains(QStringLiteral("Столица России"))) << wrong.toStdString();
    EXPECT_FALSE(wrong.contains(QStringLiteral("Японии"))) << wrong.toStdString();
    QString ended;
    ASSERT_TRUE(server.sql(database, QStringLiteral("SELECT run_end FROM runs"), &ended));
    EXPECT_EQ(ended.trimmed(), QStringLiteral("time_up"));
    const auto records = journal.local()->list();
    ASSERT_TRUE(records && records->size() == 1u);
    EXPECT_EQ(journal.local()->details(records->front().id)->end, RunEnd::TimeUp);
}

TEST_F(ClassroomWindows, WithTheServerAwayStartSaysSoAndATestFromAFileRunsAsAlways) {
    ServerSettings away = settings(pupil);
    away.port = 1; // nothing listens there
    away.connectTimeoutSeconds = 1;
    CServerTestDlg offer(away);
    QSignalSpy loaded(&offer, &CServerTestDlg::loaded);
    ASSERT_TRUE(WaitUntil([&] { return loaded.count() == 1; }, 20000));
    EXPECT_TRUE(
        offer.status()->text().startsWith(QStringLiteral("Тесты с сервера сейчас недоступны")))
        << offer.status()->text().toStdString();
    EXPECT_TRUE(
        offer.status()->text().contains(QStringLiteral("Тесты из файлов работают как обычно")));
    EXPECT_EQ(offer.list()->count(), 0);
    EXPECT_FALSE(offer.startButton()->isEnabled());

    startPupil(away);
    services.expectOpenFile(test::ExamplePath("capitals.exm"));
    {
        ModalAnswer choose([](QWidget* m) { return chooseInStart(m, true); });
        click(IDC_START);
        EXPECT_EQ(choose.answers(), 1);
    }
    EXPECT_EQ(main.run().questionCount, 2);
    click(IDC_ANSWER1);
    click(IDC_ANSWER1 + 3);
    QString mark;
    services.expectModal(kResultsCaption, [&](Dialog& d) {
        mark = ControlText(d.control(IDC_RESULT_MARK));
        d.SendCommand(IDOK);
    });
    click(IDC_RESULTS);
    EXPECT_EQ(mark, QStringLiteral("10"));
    EXPECT_TRUE(services.allAnswered());
}

} // namespace
} // namespace examora
