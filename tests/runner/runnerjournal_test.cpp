// SPDX-License-Identifier: GPL-3.0-or-later
#include "classroomids.h"
#include "commandids.h"
#include "dataexchange.h"
#include "examoraversion.h"
#include "journal.h"
#include "journalentry.h"
#include "journalids.h"
#include "resultsdlg.h"
#include "runnerdlg.h"
#include "runnerids.h"
#include "runnertesthelpers.h"
#include "sampledata.h"
#include "scriptedservices.h"

#include <QAction>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <iterator>
#include <set>

namespace examora {
namespace {

const QString kResultsCaption = QStringLiteral("Examora ::: Результаты");
const QString kNameCaption = QStringLiteral("Examora ::: Ученик");

class ProbeRunner : public CRunnerDlg {
  public:
    int settingsShown = 0, journalShown = 0;

  private:
    void ShowSettings() override { ++settingsShown; }
    void ShowJournal() override { ++journalShown; }
};

struct RunnerJournalTest : ::testing::Test {
    QTemporaryDir dir;
    test::ScriptedServices services;
    Journal journal;
    ProbeRunner main;
    QString line; // the results dialog's journal line as shown

    void openJournal(bool server = false) {
        Journal::Config config;
        config.localPath = dir.filePath(QStringLiteral("journal.sqlite"));
        config.useServer = server;
        if (server) {
            // Nothing listens there: the server is away.
            config.server.host = QStringLiteral("127.0.0.1");
            config.server.port = 1;
            config.server.database = QStringLiteral("examora");
            config.server.user = QStringLiteral("klass");
            config.server.connectTimeoutSeconds = 1;
        }
        ASSERT_EQ(journal.open(config), QString());
        main.SetJournal(&journal);
    }
    void start() {
        main.Create();
        main.window()->show();
    }
    void click(int id) { QTest::mouseClick(main.control(id), Qt::LeftButton); }
    void expectResults() {
        services.expectModal(kResultsCaption, [this](Dialog& d) {
            line = ControlText(d.control(IDC_JOURNAL_LINE));
            d.SendCommand(IDOK);
        });
    }
    // capitals.exm: "1" is wrong for the first question, "4" right for the second.
    void takeCapitals() {
        services.expectOpenFile(test::ExamplePath("capitals.exm"));
        click(IDC_START);
        click(IDC_ANSWER1);
        click(IDC_ANSWER1 + 3);
    }
    std::vector<JournalRecord> stored() {
        std::vector<JournalRecord> out;
        const auto rows = journal.local()->list();
        for (const JournalRecord& r : *rows)
            out.push_back(*journal.local()->details(r.id));
        return out;
    }
};

TEST_F(RunnerJournalTest, AFinishedRunIsRecordedOnceWithEverything) {
    openJournal();
    start();
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    takeCapitals();
    expectResults();
    click(IDC_RESULTS);
    EXPECT_EQ(line, QStringLiteral("Результат записан в журнал"));
    // Showing the results again adds nothing and says the same.
    line.clear();
    expectResults();
    click(IDC_RESULTS);
    EXPECT_EQ(line, QStringLiteral("Результат записан в журнал"));
    EXPECT_TRUE(services.allAnswered());

    const auto records = stored();
    ASSERT_EQ(records.size(), 1u);
    const JournalRecord& r = records.front();
    EXPECT_FALSE(r.id.isNull());
    EXPECT_EQ(r.testFileName, QStringLiteral("capitals.exm"));
    EXPECT_EQ(r.testPath, test::ExamplePath("capitals.exm"));
    QFile file(test::ExamplePath("capitals.exm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.testSha256,
              QString::fromLatin1(
                  QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(r.questionCount, 2);
    EXPECT_EQ(r.correctCount, 1);
    EXPECT_EQ(r.mark, 10);
    EXPECT_EQ(r.maxMark, 20);
    EXPECT_EQ(r.wrongList, QStringLiteral("1. Столица Франции — (2) ПАРИЖ\r\n"));
    EXPECT_EQ(r.answers, (std::vector<JournalAnswer>{{1, 1, false}, {2, 4, true}}));
    EXPECT_EQ(r.pupilName, QString()) << "no name asked by default";
    EXPECT_EQ(r.computer, QSysInfo::machineHostName());
    EXPECT_FALSE(r.login.isEmpty());
    EXPECT_EQ(r.programVersion, QStringLiteral(EXAMORA_VERSION));
    EXPECT_GE(r.startedUtc, before);
    EXPECT_LE(r.startedUtc, r.finishedUtc);
    EXPECT_LE(r.finishedUtc, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(r.finishedOffset, QDateTime::currentDateTime().offsetFromUtc());

    // A second run of the same test is a record of its own.
    takeCapitals();
    expectResults();
    click(IDC_RESULTS);
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(RunnerJournalTest, WithTheNameAskedStartAsksFirstAndRefusesAnEmptyName) {
    openJournal();
    AppSettings settings;
    settings.askPupilName = true;
    main.SetSettings(settings);
    start();

    // Cancelled: no file dialog follows (the script would fail on one).
    services.expectModal(kNameCaption, [](Dialog& d) { d.SendCommand(IDCANCEL); });
    click(IDC_START);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_TRUE(main.run().testPath.empty());

    services.expectModal(kNameCaption, [](Dialog& d) {
        auto* edit = d.control<QLineEdit>(IDC_PUPIL_NAME);
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("   "));
        QTest::mouseClick(d.control(IDOK), Qt::LeftButton);
        EXPECT_FALSE(d.isEnded());
        edit->clear();
        test::TypeText(edit, QStringLiteral("Петрова Аня"));
        QTest::mouseClick(d.control(IDOK), Qt::LeftButton);
    });
    services.expectWarning(QStringLiteral("Введите фамилию и имя ученика!"));
    services.expectOpenFile(test::ExamplePath("capitals.exm"));
    click(IDC_START);
    click(IDC_ANSWER1 + 1);
    click(IDC_ANSWER1 + 3);
    expectResults();
    click(IDC_RESULTS);
    EXPECT_TRUE(services.allAnswered());
    const auto records = stored();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().pupilName, QStringLiteral("Петрова Аня"));
    EXPECT_EQ(records.front().mark, 20);
}

TEST_F(RunnerJournalTest, ANameAndATestFileNameInAnyScriptAreKeptAsWritten) {
    openJournal();
    AppSettings settings;
    settings.askPupilName = true;
    main.SetSettings(settings);
    start();
    // Neither fits Windows-1251; the journal is Unicode and keeps them whole.
    const QString name = QStringLiteral("Гөлназ Әхмәтова");
    const QString test = dir.filePath(QStringLiteral("Әлифба ё.exm"));
    ASSERT_TRUE(QFile::copy(test::ExamplePath("capitals.exm"), test));
    services.expectModal(kNameCaption, [&name](Dialog& d) {
        test::TypeText(d.control(IDC_PUPIL_NAME), name);
        EXPECT_EQ(ControlText(d.control(IDC_PUPIL_NAME)), name) << "nothing refused as typed";
        d.SendCommand(IDOK);
    });
    services.expectOpenFile(test);
    click(IDC_START);
    click(IDC_ANSWER1);
    click(IDC_ANSWER1 + 3);
    expectResults();
    click(IDC_RESULTS);
    EXPECT_TRUE(services.allAnswered());
    const auto records = stored();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().pupilName, name);
    EXPECT_EQ(records.front().testFileName, QStringLiteral("Әлифба ё.exm"));
    EXPECT_EQ(records.front().testPath, test);
}

TEST_F(RunnerJournalTest, ATestNamedOnTheCommandLineAsksTheNameFirstToo) {
    openJournal();
    AppSettings settings;
    settings.askPupilName = true;
    main.SetSettings(settings);
    main.SetStartupTest(test::ExamplePath("capitals.exm"));
    services.expectModal(kNameCaption, [](Dialog& d) {
        test::TypeText(d.control(IDC_PUPIL_NAME), QStringLiteral("Орлов Миша"));
        d.SendCommand(IDOK);
    });
    start();
    QCoreApplication::processEvents();
    ASSERT_EQ(main.run().testFileName, "capitals.exm");
    click(IDC_ANSWER1);
    click(IDC_ANSWER1 + 3);
    expectResults();
    click(IDC_RESULTS);
    EXPECT_TRUE(services.allAnswered());
    const auto records = stored();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().pupilName, QStringLiteral("Орлов Миша"));
}

TEST_F(RunnerJournalTest, WithTheServerAwayTheRunEndsAsUsualAndTheRecordWaits) {
    openJournal(true);
    start();
    takeCapitals();
    expectResults();
    click(IDC_RESULTS);
    EXPECT_EQ(line, QStringLiteral("Результат сохранён на этом компьютере и будет передан на "
                                   "сервер"));
    // Once the sender has found the server away, the next results say so.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !journal.serverError().isEmpty(); }, 20000));
    takeCapitals();
    services.expectModal(kResultsCaption, [this](Dialog& d) {
        line = ControlText(d.control(IDC_JOURNAL_LINE));
        EXPECT_TRUE(d.control(IDC_JOURNAL_LINE)->toolTip().contains(journal.serverError()))
            << d.control(IDC_JOURNAL_LINE)->toolTip().toStdString();
        d.SendCommand(IDOK);
    });
    click(IDC_RESULTS);
    // No box about the server: the script fails on anything it was not told.
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(line, QStringLiteral("Сервер журнала пока недоступен: результат сохранён на этом "
                                   "компьютере и будет передан позже"));
    EXPECT_EQ(journal.local()->outboxCount(), 2);
}

TEST_F(RunnerJournalTest, WithoutAJournalTheResultsHaveNoLineAndNothingIsKept) {
    start();
    takeCapitals();
    expectResults();
    click(IDC_RESULTS);
    EXPECT_EQ(line, QString());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("journal.sqlite"))));
}

TEST_F(RunnerJournalTest, WhatCouldNotBeWrittenIsToldAtTheEndAndWrittenWhenItCan) {
    // A file where the journal's folder should be: nothing can be written.
    Journal::Config config;
    config.localPath = dir.filePath(QStringLiteral("blocked/journal.sqlite"));
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(journal.open(config).isEmpty());
    EXPECT_EQ(journal.record(test::SampleRecord(1)).place, Journal::Place::Memory);

    services.expectWarning(
        QStringLiteral("Результаты (1) не удалось записать в журнал: Не удалось создать папку "
                       "журнала «%1»: проверьте права на неё и на папку над ней")
            .arg(dir.filePath(QStringLiteral("blocked"))));
    EXPECT_FALSE(FlushJournalAtExit(journal, nullptr));
    EXPECT_TRUE(services.allAnswered());

    // Once the folder can be made, nothing is said and the record is there.
    ASSERT_TRUE(blocker.remove());
    EXPECT_TRUE(FlushJournalAtExit(journal, nullptr));
    EXPECT_EQ(journal.local()->list()->size(), 1u);
}

TEST_F(RunnerJournalTest, TheExtrasMenuReachesSettingsAndTheJournal) {
    start();
    ASSERT_NE(main.menuAction(ID_SETTINGS), nullptr);
    ASSERT_NE(main.menuAction(ID_JOURNAL), nullptr);
    EXPECT_EQ(main.menuAction(ID_SETTINGS)->text(), QStringLiteral("Настройки..."));
    EXPECT_EQ(main.menuAction(ID_JOURNAL)->text(), QStringLiteral("Журнал результатов..."));
    main.menuAction(ID_SETTINGS)->trigger();
    main.menuAction(ID_JOURNAL)->trigger();
    EXPECT_EQ(main.settingsShown, 1);
    EXPECT_EQ(main.journalShown, 1);
    // Each item of the menu has a command of its own.
    std::set<QAction*> actions;
    const int ids[] = {ID_FILE_OPEN,    ID_FILE_EXIT,  ID_APP_ABOUT, ID_HELP_CONTENTS,
                       ID_SUPPORT,      ID_BUILD_TEST, ID_EDIT_TEST, ID_IMPORT_TEST,
                       ID_EXPORT_TEST,  ID_CHECK_TEST, ID_SETTINGS,  ID_JOURNAL,
                       ID_PUBLISH_TEST, ID_CLASSROOM};
    for (int id : ids) {
        ASSERT_NE(main.menuAction(id), nullptr) << id;
        actions.insert(main.menuAction(id));
    }
    EXPECT_EQ(actions.size(), std::size(ids));
}

} // namespace
} // namespace examora
