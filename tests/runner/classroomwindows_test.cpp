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

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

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

// A computer in exam mode runs a server test as the server's: its unmarked copy is neither kept
// as a run in progress nor recorded here with nothing right.
TEST_F(ClassroomWindows, OnAComputerInExamModeTheServerStillMarksAServerTest) {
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
    click(IDC_ANSWER1);
    EXPECT_TRUE(journal.local()->openRuns()->empty());
    for (const int button : {3, 1, 1, 4})
        click(IDC_ANSWER1 + button - 1);
    QString mark;
    services.expectModal(kResultsCaption, [&](Dialog& d) {
        mark = ControlText(d.control(IDC_RESULT_MARK));
        d.SendCommand(IDOK);
    });
    click(IDC_RESULTS);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(mark, QStringLiteral("12"));
    EXPECT_TRUE(journal.local()->openRuns()->empty());
    EXPECT_TRUE(journal.local()->list()->empty());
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
