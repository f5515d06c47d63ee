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
#include "journalthread.h"
#include "modalanswer.h"
#include "publishdlg.h"
#include "rawsqlite.h"
#include "runnerdlg.h"
#include "runnerids.h"
#include "runnertesthelpers.h"
#include "scriptedservices.h"
#include "servertestdlg.h"
#include "testrun.h"
#include "textcodec.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <map>
#include <set>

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

    // One start of the pupil's program on its local journal; askName: the settings ask for the
    // pupil's name at "Начало".
    void startPupil(Journal& pupilJournal, CRunnerDlg& window, const ServerSettings& server,
                    bool examMode = false, bool askName = false) {
        AppSettings s;
        s.examMode = examMode;
        s.askPupilName = askName;
        s.useServer = true;
        s.server = server;
        Journal::Config config;
        config.localPath = dir.filePath(QStringLiteral("pupil.sqlite"));
        config.useServer = true;
        config.server = server;
        ASSERT_EQ(pupilJournal.open(config), QString());
        window.SetSettings(s);
        window.SetJournal(&pupilJournal);
        window.Create();
        window.window()->show();
    }
    void startPupil(const ServerSettings& server, bool examMode = false) {
        startPupil(journal, main, server, examMode);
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
    // The counter has the server's figure as soon as the mark is in, not the unmarked copy's 0.
    EXPECT_TRUE(WaitUntil(
        [&] { return ControlText(main.control(IDC_CORRECT)) == QStringLiteral("3"); }, 20000))
        << ControlText(main.control(IDC_CORRECT)).toStdString();
    QString correct, mark, wrong, line, schoolMark;
    services.expectModal(kResultsCaption, [&](Dialog& d) {
        correct = ControlText(d.control(IDC_RESULT_CORRECT));
        mark = ControlText(d.control(IDC_RESULT_MARK));
        schoolMark = ControlText(d.control(IDC_RESULT_SCHOOL_MARK));
        wrong = ControlText(d.control(IDC_WRONG_LIST));
        d.SendCommand(IDOK);
    });
    click(IDC_RESULTS);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(correct, QStringLiteral("3"));
    EXPECT_EQ(mark, QStringLiteral("12"));
    EXPECT_EQ(schoolMark, QStringLiteral("3")); // 60 % by the default thresholds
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

// The pupil closed the window waiting for the mark, then the program, while the server was away:
// the answers and the request for the mark wait on the computer, and the next start shows the
// mark once the server has given it and keeps it in this computer's journal with the run's
// pupil, times and computer. A program ended after that record and before the mark counted as
// shown shows it again, and the journal still has the run once.
TEST_F(ClassroomWindows, AMarkThatComesAfterTheProgramWasClosedIsShownAndRecordedOnce) {
    QString error;
    auto test = ReadTestToPublish(testPath, &error);
    ASSERT_TRUE(test) << error.toStdString();
    ASSERT_EQ(open(teacher)->publish(*test), 1);
    const QString name = QStringLiteral("Гөлназ Петрова");
    const QDateTime began = QDateTime::currentDateTimeUtc().addMSecs(-1);
    QDateTime closed;
    {
        Journal first;
        CRunnerDlg window;
        startPupil(first, window, settings(pupil), false, true);
        services.expectModal(QStringLiteral("Examora ::: Ученик"), [&name](Dialog& d) {
            test::TypeText(d.control(IDC_PUPIL_NAME), name);
            d.SendCommand(IDOK);
        });
        {
            ModalAnswer choose([](QWidget* m) { return chooseInStart(m, false); });
            QTest::mouseClick(window.control(IDC_START), Qt::LeftButton);
            ASSERT_TRUE(WaitUntil([&] { return window.run().questionCount == 5; }, 20000));
        }
        // The run is begun on the server; from here on this computer cannot reach it.
        Journal::Config away = first.config();
        away.server.port = 1;
        ASSERT_EQ(first.open(away), QString());
        for (int q = 0; q < 5; ++q)
            QTest::mouseClick(window.control(IDC_ANSWER1), Qt::LeftButton);
        {
            ModalAnswer giveUp([](QWidget* m) {
                if (m->windowTitle() != QStringLiteral("Оценка"))
                    return false;
                static_cast<QDialog*>(m)->reject();
                return true;
            });
            QTest::mouseClick(window.control(IDC_RESULTS), Qt::LeftButton);
            EXPECT_EQ(giveUp.answers(), 1);
        }
        EXPECT_TRUE(services.allAnswered());
        closed = QDateTime::currentDateTimeUtc().addMSecs(1);
    }
    // That program has ended, its journal's threads with it, before the next one starts.
    ASSERT_TRUE(WaitForJournalThreads(20000));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM run_answers")), 0);
    QString runText;
    ASSERT_TRUE(server.sql(database, QStringLiteral("SELECT id FROM runs"), &runText));
    const QUuid run = QUuid::fromString(runText.trimmed());
    ASSERT_FALSE(run.isNull()) << runText.toStdString();

    const QString local = dir.filePath(QStringLiteral("pupil.sqlite"));
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "ended between the record and the mark shown" : "next start");
        if (again) {
            // As the program before left it had it ended right after the record's commit.
            ASSERT_TRUE(WaitForJournalThreads(20000));
            test::RawSqlite raw(local);
            ASSERT_TRUE(raw.exec(QStringLiteral("UPDATE server_calls SET shown = 0 WHERE function "
                                                "= 'examora.finish_run'")));
        }
        Journal next;
        CRunnerDlg window;
        QString mark, line;
        services.expectModal(kResultsCaption, [&](Dialog& d) {
            mark = ControlText(d.control(IDC_RESULT_MARK));
            line = ControlText(d.control(IDC_JOURNAL_LINE));
            d.SendCommand(IDOK);
        });
        startPupil(next, window, settings(pupil));
        ASSERT_TRUE(WaitUntil([&] { return services.allAnswered(); }, 30000));
        EXPECT_EQ(mark, QStringLiteral("4")); // only the first question answered right
        EXPECT_EQ(line, QStringLiteral("Оценка с сервера за тест «столицы»"));
        EXPECT_TRUE(next.local()->unshownReplies(QString::fromLatin1(kFinishFunction))->empty());

        const auto records = next.local()->list();
        ASSERT_TRUE(records);
        ASSERT_EQ(records->size(), 1u);
        const auto record = next.local()->details(records->front().id);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->id, run);
        EXPECT_EQ(record->pupilName, name);
        EXPECT_EQ(record->testFileName, QStringLiteral("столицы"));
        EXPECT_EQ(record->computer, QSysInfo::machineHostName());
        EXPECT_FALSE(record->login.isEmpty());
        EXPECT_GE(record->startedUtc, began);
        EXPECT_LE(record->startedUtc, record->finishedUtc);
        EXPECT_LE(record->finishedUtc, closed) << "the run's own end, not the mark's coming";
        EXPECT_EQ(record->correctCount, 1);
        EXPECT_EQ(record->questionCount, 5);
        EXPECT_EQ(record->mark, 4);
        EXPECT_TRUE(record->wrongList.contains(QStringLiteral("Город на Неве?")))
            << record->wrongList.toStdString();
        EXPECT_TRUE(record->answers.empty());
        EXPECT_TRUE(record->testPath.isEmpty());
        EXPECT_TRUE(next.local()->openRuns()->empty());
        // The server has the run: this record stays here.
        EXPECT_EQ(next.local()->outboxCount(), 0);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT marked_times FROM runs")), 1);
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
    // The same order over the marked file, run here: the wrong list a local exam run shows.
    TestRun local;
    const RunOrder& order = main.run().order;
    ASSERT_FALSE(local.OpenTest(QFile::encodeName(testPath).toStdString(), "t.exm",
                                {true, true, order.seed()}));
    for (const AnswerFact& fact : main.run().answerFacts) {
        const std::array<int, 4> behind = order.AnswersOf(fact.questionNumber - 1);
        ASSERT_EQ(local.RecordAnswer(
                      static_cast<int>(std::find(behind.begin(), behind.end(), fact.button - 1) -
                                       behind.begin()),
                      local.questionText),
                  AnswerOutcome::Accepted);
    }
    const QString asShown = FromCp1251(local.MakeResult()->wrongListText);
    QString mark, wrong;
    services.expectModal(kResultsCaption, [&](Dialog& d) {
        mark = ControlText(d.control(IDC_RESULT_MARK));
        wrong = ControlText(d.control(IDC_WRONG_LIST));
        d.SendCommand(IDOK);
    });
    click(IDC_RESULTS);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(mark, QStringLiteral("12"));
    // The field shows each line end as one.
    EXPECT_EQ(wrong.toStdString(),
              QString(asShown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdString());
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
    EXPECT_EQ(record->wrongList.toStdString(), asShown.toStdString());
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

// A pupil's program killed in the middle of a server exam: the next start offers to go on, with
// the same order, the answers given and the time used; going on or not, the server marks the run
// once, and nothing given is lost or doubled. The program going on is killed as its last answer
// has been handed to the server ahead of its local commit, so that only the server has it: the
// question counts it all the same. Given up, the mark is kept in this computer's journal with
// what the run was.
TEST_F(ClassroomWindows, AServerRunKilledMidwayIsTakenUpAtTheNextStartOrMarkedAsItStood) {
    QFile exam(testPath + QStringLiteral(".exam"));
    ASSERT_TRUE(exam.open(QIODevice::WriteOnly));
    exam.write("ShuffleQuestions=1\r\nShuffleAnswers=1\r\nTimeLimitMinutes=5\r\n");
    exam.close();
    QString error;
    auto test = ReadTestToPublish(testPath, &error);
    ASSERT_TRUE(test) << error.toStdString();
    ASSERT_EQ(open(teacher)->publish(*test), 1);
    // The same choice as the helper's, in the file's numbering; three of them are right.
    const std::map<int, int> chosen = {{1, 1}, {2, 3}, {3, 1}, {4, 1}, {5, 4}};
    const std::set<int> rightOnes = {1, 2, 5};
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn ? "going on" : "given up");
        // The last connection of the program before may still be closing: it folds the
        // write-ahead log into the old file and then deletes the log by name, which would be the
        // new pupil's log, cut away under its window.
        ASSERT_TRUE(WaitForJournalThreads(20000));
        const QString local = dir.filePath(QStringLiteral("pupil.sqlite"));
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(local + QLatin1String(suffix));
        ASSERT_TRUE(server.sql(database, QStringLiteral("DELETE FROM runs")));
        const ServerSettings s = settings(pupil);
        QProcess helper;
        QStringList arguments{local,      s.host, QString::number(s.port),
                              s.database, s.user, QStringLiteral("2")};
        if (goOn)
            arguments << QStringLiteral("hold-last");
        helper.start(QStringLiteral(EXAMORA_WINDOW_PUPIL), arguments);
        QString said;
        const auto hears = [&](const QString& line) {
            return WaitUntil(
                [&] {
                    helper.waitForReadyRead(50);
                    said += QString::fromUtf8(helper.readAllStandardOutput());
                    const qsizetype at = said.indexOf(line);
                    return (at >= 0 && said.indexOf(QLatin1Char('\n'), at) > at) ||
                           helper.state() == QProcess::NotRunning;
                },
                30000);
        };
        ASSERT_TRUE(hears(QStringLiteral("ready"))) << said.toStdString();
        ASSERT_TRUE(said.startsWith(QStringLiteral("ready")))
            << said.toStdString() << helper.readAllStandardError().toStdString();
        std::optional<test::RawSqlite> otherProgram;
        if (goOn) {
            // The first answer settled, the sender has nothing waiting: the last one is made at
            // once on its connection, while another program's write lock keeps its local commit
            // from ending, and the program is killed then.
            ASSERT_TRUE(WaitUntil(
                [&] {
                    test::RawSqlite look(local, test::RawSqlite::Access::ReadOnly);
                    return look.value(QStringLiteral("SELECT count(*) FROM server_calls WHERE "
                                                     "state = 1"))
                               .toInt() == 1;
                },
                20000));
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM run_answers")), 1);
            otherProgram.emplace(local);
            ASSERT_TRUE(otherProgram->exec(QStringLiteral("BEGIN IMMEDIATE")));
            helper.write("go\n");
            ASSERT_TRUE(hears(QStringLiteral("last "))) << said.toStdString();
        }
        ASSERT_TRUE(WaitUntil(
            [&] { return count(QStringLiteral("SELECT count(*) FROM run_answers")) == 2; }, 20000));
        helper.kill();
        ASSERT_TRUE(helper.waitForFinished(10000));
        otherProgram.reset();
        std::vector<AnswerFact> given;
        for (const QString& pair :
             said.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            if (!pair.contains(QLatin1Char(':')))
                continue;
            const int q = pair.section(QLatin1Char(':'), 0, 0).toInt();
            given.push_back({q, pair.section(QLatin1Char(':'), 1, 1).toInt(), false});
        }
        ASSERT_EQ(given.size(), 2u) << said.toStdString();

        OpenRun left;
        {
            JournalError why;
            auto kept = JournalStore::OpenLocal(local, &why);
            ASSERT_TRUE(kept) << why.message.toStdString();
            const auto runs = kept->openRuns();
            ASSERT_TRUE(runs && runs->size() == 1u);
            left = runs->front();
        }
        EXPECT_GT(left.serverTest, 0);
        if (goOn) {
            EXPECT_EQ(left.record.answers.size(), 1u) << "kept as after the first answer";
            test::RawSqlite look(local, test::RawSqlite::Access::ReadOnly);
            EXPECT_EQ(look.value(QStringLiteral("SELECT count(*) FROM server_calls WHERE "
                                                "function = 'examora.answer'"))
                          .toInt(),
                      1)
                << "the last answer is on the server only";
        }
        const JournalRecord& r = left.record;
        services.expectQuestion(
            QStringLiteral("Тест «столицы» (начат %1) не был завершен: отвечено вопросов: %2 из "
                           "5.\n\nПродолжить тест?")
                .arg(r.startedUtc.toOffsetFromUtc(r.startedOffset)
                         .toString(QStringLiteral("dd.MM.yyyy HH:mm")))
                .arg(2),
            QStringLiteral("Examora"), goOn);
        qint64 now = 0;
        CRunnerDlg again;
        again.SetClock([&now] { return now; });
        AppSettings pupilSettings;
        pupilSettings.useServer = true;
        pupilSettings.server = s;
        Journal journal2;
        Journal::Config config;
        config.localPath = local;
        config.useServer = true;
        config.server = s;
        ASSERT_EQ(journal2.open(config), QString());
        if (!goOn) {
            // The server marks the two answers given, the rest counted wrong.
            const int right = static_cast<int>(
                std::count_if(given.begin(), given.end(), [&](const AnswerFact& f) {
                    return rightOnes.count(f.questionNumber) > 0;
                }));
            QString mark;
            services.expectModal(kResultsCaption, [&](Dialog& d) {
                mark = ControlText(d.control(IDC_RESULT_MARK));
                d.SendCommand(IDOK);
            });
            again.SetSettings(pupilSettings);
            again.SetJournal(&journal2);
            again.Create();
            again.window()->show();
            ASSERT_TRUE(WaitUntil([&] { return services.allAnswered(); }, 30000));
            EXPECT_EQ(mark, QString::number(right * 4));
            EXPECT_TRUE(journal2.local()->openRuns()->empty());
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM run_answers")), 2);
            QString ended;
            ASSERT_TRUE(server.sql(database, QStringLiteral("SELECT run_end FROM runs"), &ended));
            EXPECT_EQ(ended.trimmed(), QStringLiteral("stopped"));
            // The mark, with who took the run, where and when, as the run was kept.
            const auto record = journal2.local()->details(r.id);
            ASSERT_TRUE(record);
            EXPECT_EQ(journal2.local()->list()->size(), 1u);
            EXPECT_EQ(record->pupilName, r.pupilName);
            EXPECT_EQ(record->login, r.login);
            EXPECT_EQ(record->computer, r.computer);
            EXPECT_EQ(record->startedUtc, r.startedUtc);
            EXPECT_EQ(record->finishedUtc, r.finishedUtc);
            EXPECT_EQ(record->testFileName, QStringLiteral("столицы"));
            EXPECT_EQ(record->examSettings, r.examSettings);
            EXPECT_EQ(record->end, RunEnd::Stopped);
            EXPECT_EQ(record->mark, right * 4);
            EXPECT_EQ(record->correctCount, right);
            EXPECT_TRUE(record->answers.empty());
            EXPECT_TRUE(record->orderSeed.isEmpty());
            EXPECT_EQ(journal2.local()->outboxCount(), 0);
            continue;
        }
        again.SetSettings(pupilSettings);
        again.SetJournal(&journal2);
        again.Create();
        again.window()->show();
        ASSERT_TRUE(WaitUntil([&] { return again.run().answerFacts.size() == 2u; }, 30000));
        EXPECT_TRUE(services.allAnswered());
        for (std::size_t i = 0; i < given.size(); ++i) {
            EXPECT_EQ(again.run().answerFacts[i].questionNumber, given[i].questionNumber);
            EXPECT_EQ(again.run().answerFacts[i].button, given[i].button);
        }
        EXPECT_EQ(again.run().order.seed(), r.orderSeed.toULongLong(nullptr, 16));
        // The time used before the kill is gone from the limit.
        const qint64 leftMs = qint64{5} * 60000 - left.usedMs;
        const qint64 seconds = (leftMs + 999) / 1000;
        EXPECT_EQ(
            ControlText(again.control(IDC_CURRENT_ANSWER)),
            QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
        while (!again.run().IsOver()) {
            const int block =
                again.run().order.BlockAt(static_cast<int>(again.run().answerFacts.size()));
            const std::array<int, 4> behind = again.run().order.AnswersOf(block);
            const int want = chosen.at(block + 1) - 1;
            QTest::mouseClick(
                again.control(IDC_ANSWER1 +
                              static_cast<int>(std::find(behind.begin(), behind.end(), want) -
                                               behind.begin())),
                Qt::LeftButton);
        }
        QString mark;
        services.expectModal(kResultsCaption, [&](Dialog& d) {
            mark = ControlText(d.control(IDC_RESULT_MARK));
            d.SendCommand(IDOK);
        });
        QTest::mouseClick(again.control(IDC_RESULTS), Qt::LeftButton);
        EXPECT_TRUE(services.allAnswered());
        EXPECT_EQ(mark, QStringLiteral("12"));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM runs")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM run_answers")), 5);
        EXPECT_EQ(count(QStringLiteral("SELECT marked_times FROM runs")), 1);
        EXPECT_TRUE(journal2.local()->openRuns()->empty());
        const auto record = journal2.local()->details(r.id);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->mark, 12);
        EXPECT_EQ(record->startedUtc, r.startedUtc);
    }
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
