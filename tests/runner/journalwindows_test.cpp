// SPDX-License-Identifier: GPL-3.0-or-later
#include "appsettings.h"
#include "examsettings.h"
#include "guiwatchdog.h"
#include "itemanalysisview.h"
#include "journaldlg.h"
#include "journalstore.h"
#include "journalthread.h"
#include "runnertesthelpers.h"
#include "sampledata.h"
#include "scriptedservices.h"
#include "services.h"
#include "settingsdlg.h"
#include "silentserver.h"
#include "summaryview.h"
#include "testfile.h"
#include "textcodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace examora {
namespace {

TEST(SettingsDlg, ShowsAndGivesBackTheSettingsAndSaysWhereThePasswordIs) {
    AppSettings in;
    in.askPupilName = true;
    in.useServer = true;
    in.server.host = QStringLiteral("school-server");
    in.server.port = 5433;
    in.server.database = QStringLiteral("examora");
    in.server.user = QStringLiteral("klass");
    CSettingsDlg dlg(in);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Examora ::: Настройки"));
    EXPECT_EQ(dlg.askNameBox()->text(), QStringLiteral("Спрашивать имя ученика"));
    EXPECT_EQ(dlg.checkButton()->text(), QStringLiteral("Проверить соединение"));
    EXPECT_EQ(dlg.settings(), in);
    bool saysPgpass = false;
    for (QLabel* label : dlg.findChildren<QLabel*>())
        saysPgpass |= label->text().contains(QStringLiteral("Пароль Examora не хранит")) &&
                      label->text().contains(QStringLiteral("~/.pgpass"));
    EXPECT_TRUE(saysPgpass);

    // This computer: the server's fields are kept but cannot be edited.
    QTest::mouseClick(dlg.localButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg.hostEdit()->isEnabled());
    EXPECT_FALSE(dlg.checkButton()->isEnabled());
    AppSettings expected = in;
    expected.useServer = false;
    EXPECT_EQ(dlg.settings(), expected);
    dlg.serverButton()->setChecked(true);
    EXPECT_TRUE(dlg.hostEdit()->isEnabled());
    dlg.askNameBox()->setChecked(false);
    dlg.hostEdit()->setText(QStringLiteral("  10.0.0.5 "));
    EXPECT_FALSE(dlg.settings().askPupilName);
    EXPECT_EQ(dlg.settings().server.host, QStringLiteral("10.0.0.5"));
}

TEST(SettingsDlg, MarkThresholdsAreShownAndOnlyRisingOnesAreTaken) {
    test::ScriptedServices services;
    AppSettings in;
    in.marks = {40, 60, 80};
    CSettingsDlg dlg(in);
    dlg.show();
    EXPECT_EQ(dlg.markBox(3)->value(), 40);
    EXPECT_EQ(dlg.markBox(5)->value(), 80);
    EXPECT_EQ(dlg.settings(), in);
    dlg.markBox(4)->setValue(90);
    services.expectWarning(QStringLiteral("Границы оценок должны расти: для «3» меньше, чем "
                                          "для «4», для «4» меньше, чем для «5»."));
    auto* buttons = dlg.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_TRUE(dlg.isVisible()) << "the dialog stays with what was typed";
    EXPECT_EQ(dlg.markBox(4)->value(), 90);
    dlg.markBox(4)->setValue(70);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.settings().marks, (MarkThresholds{40, 70, 80}));
}

TEST(SettingsDlg, DefaultsAreAsTodayAndSavedSettingsComeBack) {
    // The test main points the settings file at a folder of its own.
    {
        QFile::remove(QSettings(QSettings::IniFormat, QSettings::UserScope,
                                QStringLiteral("Examora"), QStringLiteral("Examora"))
                          .fileName());
    }
    const AppSettings defaults = AppSettings::Load();
    EXPECT_FALSE(defaults.askPupilName);
    EXPECT_FALSE(defaults.useServer);
    EXPECT_EQ(defaults.marks, (MarkThresholds{50, 70, 85}));
    AppSettings s;
    s.askPupilName = true;
    s.useServer = true;
    s.server.service = QStringLiteral("examora-room");
    s.server.port = 6000;
    s.marks = {45, 65, 90};
    s.Save();
    EXPECT_EQ(AppSettings::Load(), s);
    const QString file = QSettings(QSettings::IniFormat, QSettings::UserScope,
                                   QStringLiteral("Examora"), QStringLiteral("Examora"))
                             .fileName();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().toLower().contains("password"));
    f.close();
    {
        // Edited by hand into thresholds out of order: the defaults, never a broken rule.
        QSettings edit(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Examora"),
                       QStringLiteral("Examora"));
        edit.setValue(QStringLiteral("Marks/Four"), 95);
    }
    EXPECT_EQ(AppSettings::Load().marks, MarkThresholds{});
    AppSettings{}.Save();
}

struct StoredValueCase {
    const char* key;
    const char* value;
    bool refused;
};

TEST(SettingsDlg, ValuesOutOfRangeAreRefusedWhenReadAndNamed) {
    const StoredValueCase cases[] = {
        {"Journal/Port", "6000", false},    {"Journal/Port", "0", true},
        {"Journal/Port", "65536", true},    {"Journal/Port", "70000", true},
        {"Journal/Port", "-5432", true},    {"Journal/Port", "пять", true},
        {"Journal/Place", "server", false}, {"Journal/Place", "somewhere", true},
    };
    for (const StoredValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        {
            QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Examora"),
                        QStringLiteral("Examora"));
            s.clear();
            s.setValue(QString::fromLatin1(c.key), QString::fromUtf8(c.value));
        }
        QStringList problems;
        const AppSettings read = AppSettings::Load(&problems);
        if (!c.refused) {
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(problems.size(), 1);
        EXPECT_TRUE(problems.front().contains(QString::fromLatin1(c.key)));
        EXPECT_TRUE(
            problems.front().contains(QStringLiteral("«%1»").arg(QString::fromUtf8(c.value))))
            << problems.front().toStdString();
        // Never wrapped into another port: the default stands.
        EXPECT_EQ(read.server.port, 5432);
        EXPECT_FALSE(read.useServer);
    }
    AppSettings{}.Save();
}

TEST(SettingsDlg, CheckingAServerThatIsAwaySaysSoWithoutABox) {
    test::ScriptedServices services;
    AppSettings in;
    in.useServer = true;
    in.server.host = QStringLiteral("127.0.0.1");
    in.server.port = 1;
    in.server.database = QStringLiteral("examora");
    in.server.user = QStringLiteral("klass");
    CSettingsDlg dlg(in);
    dlg.show();
    QSignalSpy done(&dlg, &CSettingsDlg::checkFinished);
    QTest::mouseClick(dlg.checkButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg.checkButton()->isEnabled()) << "one check at a time";
    ASSERT_TRUE(done.wait(15000));
    EXPECT_TRUE(
        dlg.checkResult()->text().startsWith(QStringLiteral("Нет связи с сервером журнала")))
        << dlg.checkResult()->text().toStdString();
    EXPECT_TRUE(dlg.checkButton()->isEnabled());
}

struct JournalDlgTest : ::testing::Test {
    QTemporaryDir dir;
    test::ScriptedServices services;
    std::unique_ptr<JournalStore> store;
    std::vector<JournalRecord> records;

    void SetUp() override {
        JournalError error;
        store = JournalStore::OpenLocal(dir.filePath(QStringLiteral("j.sqlite")), &error);
        ASSERT_TRUE(store) << error.message.toStdString();
        for (int n = 0; n < 9; ++n) {
            records.push_back(test::SampleRecord(n));
            ASSERT_EQ(store->insert(records.back()), InsertOutcome::Inserted);
        }
    }
    JournalReader::Opener opener() const {
        const QString path = dir.filePath(QStringLiteral("j.sqlite"));
        return [path](JournalError* error) { return JournalStore::OpenLocal(path, error); };
    }
    // The window's reader works on its own thread; its answers come through the event loop.
    static void waitIdle(CJournalDlg& dlg) {
        QElapsedTimer clock;
        clock.start();
        while (dlg.isBusy() && clock.elapsed() < 20000)
            QTest::qWait(5);
        ASSERT_FALSE(dlg.isBusy()) << "the journal window's reader did not answer";
    }
    void select(CJournalDlg& dlg, std::initializer_list<int> rows) {
        auto* selection = dlg.table()->selectionModel();
        selection->clear();
        for (int row : rows)
            selection->select(dlg.model().index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        waitIdle(dlg);
    }
};

TEST_F(JournalDlgTest, ListsNewestFirstFiltersAndShowsDetails) {
    CJournalDlg dlg(opener(), QStringLiteral("этот компьютер"));
    waitIdle(dlg);
    dlg.show();
    EXPECT_EQ(dlg.model().rowCount(), 9);
    EXPECT_EQ(dlg.model().recordAt(0).id, records.back().id);
    EXPECT_EQ(dlg.status()->text(), QStringLiteral("Показано записей: 9 из 9"));
    // "Все тесты" and the three test names.
    ASSERT_EQ(dlg.testBox()->count(), 4);

    // Each filter is a new reading on the reader's thread.
    dlg.testBox()->setCurrentText(QStringLiteral("тест 1.exm"));
    waitIdle(dlg);
    EXPECT_EQ(dlg.model().rowCount(), 3);
    dlg.nameEdit()->setText(QStringLiteral("«4»"));
    waitIdle(dlg);
    ASSERT_EQ(dlg.model().rowCount(), 1);
    EXPECT_EQ(dlg.status()->text(), QStringLiteral("Показано записей: 1 из 9"));
    dlg.nameEdit()->clear();
    dlg.testBox()->setCurrentIndex(0);
    dlg.periodBox()->setChecked(true);
    dlg.fromEdit()->setDate(QDate(2020, 1, 1));
    dlg.toEdit()->setDate(QDate(2020, 1, 2));
    waitIdle(dlg);
    EXPECT_EQ(dlg.model().rowCount(), 0);
    dlg.periodBox()->setChecked(false);
    waitIdle(dlg);
    EXPECT_EQ(dlg.model().rowCount(), 9);

    select(dlg, {0});
    const QString details = dlg.details()->toPlainText();
    EXPECT_TRUE(details.contains(records.back().pupilName)) << details.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("Вы ответили неправильно:")));
    EXPECT_TRUE(details.contains(records.back().wrongList.section(QStringLiteral("\r\n"), 0, 0)));
    EXPECT_TRUE(details.contains(records.back().testSha256));
}

// An exam run's record says its rules, how it ended and where each answer was shown; a record
// of a run outside exam mode says none of it.
TEST_F(JournalDlgTest, TheDetailsOfAnExamRunSayItsRulesAndHowItEnded) {
    JournalRecord exam = test::SampleRecord(20, 3);
    exam.finishedUtc = records.back().finishedUtc.addSecs(60);
    exam.end = RunEnd::TimeUp;
    exam.examSettings = QString::fromLatin1(FormatExamSettings(ExamSettings::ForAnyTest()));
    exam.answers.resize(2);
    exam.answers[0].shownNumber = 1;
    exam.answers[0].shownButton = 4;
    exam.answers[1].shownNumber = 2;
    exam.answers[1].shownButton = 1;
    ASSERT_EQ(store->insert(exam), InsertOutcome::Inserted);
    CJournalDlg dlg(opener(), QStringLiteral("этот компьютер"));
    waitIdle(dlg);
    dlg.show();
    ASSERT_EQ(dlg.model().recordAt(0).id, exam.id);
    select(dlg, {0});
    const QString details = dlg.details()->toPlainText();
    EXPECT_TRUE(details.contains(
        QStringLiteral("Экзамен: вопросы перемешаны, ответы перемешаны, счётчик скрыт\n")))
        << details.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral(
        "Тест не завершен: время вышло; без ответа вопросов: 1 (считаются неверными)\n")));
    // The school mark beside the exam's lines: 2 of 3 right is 67 %, a 3 at 50/70/85.
    EXPECT_TRUE(details.contains(
        QStringLiteral("Правильных ответов: 2 из 3, балл: 13 из 20, оценка: 3\n")));
    EXPECT_TRUE(details.contains(
        QStringLiteral("%1: %2 — %3 (показан 1-м, кнопка 4)\n")
            .arg(exam.answers[0].questionNumber)
            .arg(exam.answers[0].button)
            .arg(exam.answers[0].right ? QStringLiteral("верно") : QStringLiteral("неверно"))));
    select(dlg, {1});
    const QString plain = dlg.details()->toPlainText();
    EXPECT_FALSE(plain.contains(QStringLiteral("Экзамен")));
    EXPECT_FALSE(plain.contains(QStringLiteral("не завершен")));
    EXPECT_FALSE(plain.contains(QStringLiteral("показан")));
}

TEST_F(JournalDlgTest, AJournalThatCannotBeReachedIsSaidInTheWindowWithoutABox) {
    ServerSettings away;
    away.host = QStringLiteral("127.0.0.1");
    away.port = 1; // nothing listens there
    away.database = QStringLiteral("examora");
    away.user = QStringLiteral("ivanova");
    away.connectTimeoutSeconds = 1;
    CJournalDlg dlg(
        [away](JournalError* error) { return JournalStore::OpenServer(away, error, false); },
        QStringLiteral("сервер"));
    EXPECT_TRUE(dlg.isBusy()) << "the window is up before the server answers";
    waitIdle(dlg);
    EXPECT_TRUE(dlg.status()->text().startsWith(
        QStringLiteral("Журнал не читается: Нет связи с сервером журнала")))
        << dlg.status()->text().toStdString();
    EXPECT_EQ(dlg.model().rowCount(), 0);
    EXPECT_TRUE(services.asked().empty());
}

#ifndef _WIN32 // a server that never answers, and poppler's tools, are Linux-only here
TEST_F(JournalDlgTest, ClosingTheWindowWhileASilentServerHoldsItsReaderReturnsAtOnce) {
    test::SilentServer silent;
    ASSERT_NE(silent.port(), 0);
    ServerSettings silentServer;
    silentServer.host = QStringLiteral("127.0.0.1");
    silentServer.port = silent.port();
    silentServer.database = QStringLiteral("examora");
    silentServer.user = QStringLiteral("ivanova");
    test::GuiWatchdog watchdog;
    auto dlg = std::make_unique<CJournalDlg>(
        [silentServer](JournalError* error) {
            return JournalStore::OpenServer(silentServer, error, false);
        },
        QStringLiteral("сервер"));
    dlg->show();
    QTest::qWait(100);
    ASSERT_TRUE(dlg->isBusy()) << "the reader is still waiting for the server";
    QElapsedTimer clock;
    clock.start();
    dlg.reset();
    // Milliseconds; waiting on the silent server would take its connect limit, seconds.
    EXPECT_LT(clock.elapsed(), 1000);
    QTest::qWait(50);
    EXPECT_LT(watchdog.longestStallMs(), 1000);
    EXPECT_TRUE(services.asked().empty());
    // Its reader, asked to stop, stops while the server is still silent.
    EXPECT_TRUE(WaitForJournalThreads(1000));
    silent.close();
}

// The PDF's text as poppler's pdftotext reads it; empty when it cannot.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
#endif

// A test file of three questions in the folder, and runs of it by four pupils; one more run
// under the same name from another folder is another version.
struct ItemAnalysisWindowTest : JournalDlgTest {
    QString testPath;
    QString sha256;

    void SetUp() override {
        JournalDlgTest::SetUp();
        testPath = dir.filePath(QStringLiteral("история.exm"));
        std::string text;
        const char* questions[] = {"Год основания Москвы?", "Кто написал «Войну и мир»?",
                                   "Столица Древней Руси?"};
        for (int q = 0; q < 3; ++q) {
            Question question;
            question.question = ToCp1251(QString::fromUtf8(questions[q]));
            for (int k = 0; k < 4; ++k)
                question.answers[static_cast<std::size_t>(k)] =
                    ToCp1251(QStringLiteral("ответ %1.%2").arg(q + 1).arg(k + 1));
            question.right = 1; // the second answer each time
            text += FormatQuestionBlock(q + 1, question);
        }
        ASSERT_FALSE(WriteTestFile(NativePath(testPath), text));
        QFile file(testPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        sha256 = QString::fromLatin1(
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());

        // Right answers per pupil: Аня 3, Борис 2, Вера 1, Глеб 0; question 3 is right only for
        // Аня, so the stronger half does better on every question.
        const bool right[4][3] = {{1, 1, 1}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
        const char* names[] = {"Аня", "Борис", "Вера", "Глеб"};
        for (int p = 0; p < 4; ++p) {
            JournalRecord r = test::SampleRecord(20 + p, 0);
            r.pupilName = QString::fromUtf8(names[p]);
            r.testFileName = QStringLiteral("история.exm");
            r.testPath = testPath;
            r.testSha256 = sha256;
            r.questionCount = 3;
            for (int q = 0; q < 3; ++q) {
                r.answers.push_back({q + 1, right[p][q] ? 2 : 4, right[p][q]});
                r.correctCount += right[p][q] ? 1 : 0;
            }
            r.mark = r.correctCount * 20 / 3;
            ASSERT_EQ(store->insert(r), InsertOutcome::Inserted);
        }
        JournalRecord other = test::SampleRecord(30, 3);
        other.testFileName = QStringLiteral("история.exm");
        other.testPath = QStringLiteral("/другая/папка/история.exm");
        other.testSha256 = QString(64, QLatin1Char('9'));
        ASSERT_EQ(store->insert(other), InsertOutcome::Inserted);
    }
};

TEST_F(ItemAnalysisWindowTest, OneVersionWithTextsAndKeyFollowingTheFilters) {
    CJournalDlg dlg(opener(), QStringLiteral("этот компьютер"));
    waitIdle(dlg);
    dlg.show();
    ItemAnalysisView* view = dlg.itemAnalysis();
    // The page reads the filter's records once it is in front.
    dlg.tabs()->setCurrentWidget(view);
    dlg.testBox()->setCurrentText(QStringLiteral("история.exm"));
    waitIdle(dlg);
    ASSERT_EQ(view->versionBox()->count(), 2) << "one name, two SHA-256";
    EXPECT_TRUE(view->versionBox()->itemText(0).contains(QStringLiteral("SHA-256 99999999")))
        << "the most recent first";
    view->versionBox()->setCurrentIndex(1);
    waitIdle(dlg);
    EXPECT_TRUE(view->versionBox()->currentText().contains(sha256.left(8)));

    QTableWidget* table = view->table();
    ASSERT_EQ(table->rowCount(), 3);
    auto cell = [table](int row, int column) { return table->item(row, column)->text(); };
    EXPECT_TRUE(cell(1, ItemAnalysisView::QuestionColumn)
                    .startsWith(QStringLiteral("Кто написал «Войну и мир»?")));
    EXPECT_TRUE(
        cell(1, ItemAnalysisView::QuestionColumn).contains(QStringLiteral("2) ответ 2.2 ✔")));
    EXPECT_EQ(cell(1, ItemAnalysisView::KeyColumn), QStringLiteral("2"));
    EXPECT_EQ(cell(1, ItemAnalysisView::AnsweredColumn), QStringLiteral("4"));
    EXPECT_EQ(cell(1, ItemAnalysisView::FacilityColumn), QStringLiteral("50"));
    // Groups of one (27 % of 4): Аня right, Глеб wrong on every question.
    EXPECT_EQ(cell(1, ItemAnalysisView::DiscriminationColumn), QStringLiteral("1,00"));
    // The right button says so even where nobody chose it wrongly.
    EXPECT_EQ(cell(1, ItemAnalysisView::Button1Column), QStringLiteral("0"));
    EXPECT_EQ(cell(1, ItemAnalysisView::Button1Column + 1), QStringLiteral("2 ✔ верный"));
    EXPECT_EQ(cell(1, ItemAnalysisView::Button1Column + 3), QStringLiteral("2"));
    // Question 3: one of four right, 25 %: not flagged.
    EXPECT_EQ(cell(2, ItemAnalysisView::FlagColumn), QString());
    EXPECT_TRUE(view->note()->text().contains(QStringLiteral("среди отобранных: 4")));

    // The window's filters choose the runs: Вера and Глеб alone get none of question 2 or 3.
    dlg.nameEdit()->setText(QStringLiteral("е")); // Вера, Глеб
    waitIdle(dlg);
    EXPECT_TRUE(view->versionBox()->currentText().contains(sha256.left(8)))
        << "the version chosen stays chosen";
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(cell(0, ItemAnalysisView::AnsweredColumn), QStringLiteral("2"));
    EXPECT_EQ(cell(2, ItemAnalysisView::FacilityColumn), QStringLiteral("0"));
    EXPECT_TRUE(cell(2, ItemAnalysisView::FlagColumn).startsWith(QStringLiteral("Проверьте ключ")));
    EXPECT_TRUE(view->note()->text().contains(QStringLiteral("среди отобранных: 2")));

    // Sorted by a click on a header: the facility, least first.
    QTest::mouseClick(table->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(table->horizontalHeader()->sectionViewportPosition(
                                 ItemAnalysisView::FacilityColumn) +
                                 5,
                             5));
    EXPECT_EQ(table->horizontalHeader()->sortIndicatorSection(), ItemAnalysisView::FacilityColumn);

    // The analysis as CSV: one row per question after the version's lines.
    const QString path = dir.filePath(QStringLiteral("анализ.csv"));
    services.expectSaveFile(path);
    QTest::mouseClick(view->exportButton(), Qt::LeftButton);
    EXPECT_TRUE(services.allAnswered());
    const QStringList rows =
        QString::fromStdString(test::ReadBytes(path).substr(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 4 + 3 + 1);
    EXPECT_EQ(rows[1], QStringLiteral("SHA-256;") + sha256);
    EXPECT_TRUE(rows[5].startsWith(QStringLiteral("2;Кто написал «Войну и мир»?;2;2;0;0;")))
        << rows[5].toStdString();
}

// A shuffled exam run counts under the file's questions and answers, not where they were shown.
TEST_F(ItemAnalysisWindowTest, AShuffledRunCountsUnderTheFilesQuestionsAndAnswers) {
    JournalRecord exam = test::SampleRecord(40, 0);
    exam.pupilName = QStringLiteral("Дарья");
    exam.testFileName = QStringLiteral("история.exm");
    exam.testPath = testPath;
    exam.testSha256 = sha256;
    exam.questionCount = 3;
    exam.correctCount = 2;
    exam.examSettings = QStringLiteral("ShuffleQuestions=1\r\nShuffleAnswers=1\r\n");
    exam.orderSeed = QStringLiteral("00000000deadbeef");
    // File question 3 shown first, its right answer 2 on button 1; question 1 shown second, its
    // answer 3 on button 2; question 2 shown third, its right answer 2 on button 4.
    exam.answers = {{3, 2, true, 1, 1}, {1, 3, false, 2, 2}, {2, 2, true, 3, 4}};
    ASSERT_EQ(store->insert(exam), InsertOutcome::Inserted);

    CJournalDlg dlg(opener(), QStringLiteral("этот компьютер"));
    waitIdle(dlg);
    dlg.show();
    ItemAnalysisView* view = dlg.itemAnalysis();
    // The page reads the filter's records once it is in front.
    dlg.tabs()->setCurrentWidget(view);
    dlg.testBox()->setCurrentText(QStringLiteral("история.exm"));
    dlg.nameEdit()->setText(QStringLiteral("Дарья"));
    waitIdle(dlg);
    const int version = view->versionBox()->findText(sha256.left(8), Qt::MatchContains);
    ASSERT_GE(version, 0);
    view->versionBox()->setCurrentIndex(version);
    waitIdle(dlg);
    QTableWidget* table = view->table();
    ASSERT_EQ(table->rowCount(), 3);
    auto cell = [table](int row, int column) { return table->item(row, column)->text(); };
    const struct {
        const char* facility;
        const char* buttons[4];
    } expected[] = {{"0", {"0", "0 ✔ верный", "1", "0"}},
                    {"100", {"0", "1 ✔ верный", "0", "0"}},
                    {"100", {"0", "1 ✔ верный", "0", "0"}}};
    for (int q = 0; q < 3; ++q) {
        SCOPED_TRACE(q + 1);
        EXPECT_EQ(cell(q, ItemAnalysisView::AnsweredColumn), QStringLiteral("1"));
        EXPECT_EQ(cell(q, ItemAnalysisView::FacilityColumn),
                  QString::fromUtf8(expected[q].facility));
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(cell(q, ItemAnalysisView::Button1Column + b),
                      QString::fromUtf8(expected[q].buttons[b]));
    }
}

#ifndef _WIN32
TEST_F(ItemAnalysisWindowTest, TheAnalysisInFrontGoesToPdf) {
    CJournalDlg dlg(opener(), QStringLiteral("этот компьютер"));
    waitIdle(dlg);
    dlg.tabs()->setCurrentWidget(dlg.itemAnalysis());
    dlg.testBox()->setCurrentText(QStringLiteral("история.exm"));
    waitIdle(dlg);
    dlg.itemAnalysis()->versionBox()->setCurrentIndex(1);
    dlg.nameEdit()->setText(QStringLiteral("е")); // Вера, Глеб: question 3 flagged
    waitIdle(dlg);
    const QString path = dir.filePath(QStringLiteral("анализ.pdf"));
    services.expectSaveFile(path);
    QTest::mouseClick(dlg.pdfButton(), Qt::LeftButton);
    EXPECT_TRUE(services.allAnswered());
    // Table cells wrap their words over lines.
    const QString text = pdfText(path).simplified();
    for (const char* expected :
         {"Анализ вопросов", "история.exm", "ученик: «е»", "Столица Древней Руси?", "Проверьте"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
}
#endif

TEST_F(ItemAnalysisWindowTest, AChangedFileLeavesTheKeyOfTheRecordsAndSaysSo) {
    QFile::remove(testPath);
    CJournalDlg dlg(opener(), QStringLiteral("этот компьютер"));
    waitIdle(dlg);
    ItemAnalysisView* view = dlg.itemAnalysis();
    dlg.tabs()->setCurrentWidget(view);
    dlg.testBox()->setCurrentText(QStringLiteral("история.exm"));
    waitIdle(dlg);
    view->versionBox()->setCurrentIndex(1);
    waitIdle(dlg);
    ASSERT_EQ(view->table()->rowCount(), 3);
    EXPECT_EQ(view->table()->item(0, ItemAnalysisView::KeyColumn)->text(), QStringLiteral("2"));
    EXPECT_TRUE(view->table()
                    ->item(0, ItemAnalysisView::QuestionColumn)
                    ->text()
                    .startsWith(QStringLiteral("(текст неизвестен")));
    EXPECT_TRUE(view->note()->text().contains(QStringLiteral("Файла этой версии нет на месте")));
}

TEST_F(ItemAnalysisWindowTest, SummaryOfTheFilteredRecordsAndAPupilsHistory) {
    AppSettings settings;
    CJournalDlg dlg(opener(), QStringLiteral("этот компьютер"), settings.marks);
    waitIdle(dlg);
    SummaryView* view = dlg.summary();
    dlg.tabs()->setCurrentWidget(view);
    dlg.testBox()->setCurrentText(QStringLiteral("история.exm"));
    waitIdle(dlg);
    // Five runs: 3, 2, 1, 0 of 3 and the other version's sample (2 of 3 right).
    EXPECT_EQ(view->summary().records, 5);
    EXPECT_TRUE(view->figures()->text().contains(QStringLiteral("Записей: 5, учеников: 5.")))
        << view->figures()->text().toStdString();
    // 100 % a 5, 67 % twice a 3, 33 % and 0 % a 2.
    EXPECT_EQ(view->marks()->item(0, 1)->text(), QStringLiteral("1"));
    EXPECT_EQ(view->marks()->item(2, 1)->text(), QStringLiteral("2"));
    EXPECT_EQ(view->marks()->item(3, 1)->text(), QStringLiteral("2"));

    QTableWidget* pupils = view->pupils();
    ASSERT_EQ(pupils->rowCount(), 5);
    pupils->sortByColumn(SummaryView::BestMarkColumn, Qt::DescendingOrder);
    EXPECT_EQ(pupils->item(0, SummaryView::PupilNameColumn)->text(), QStringLiteral("Аня"));
    EXPECT_EQ(pupils->item(0, SummaryView::BestColumn)->text(), QStringLiteral("20 из 20"));
    EXPECT_EQ(pupils->item(4, SummaryView::PupilNameColumn)->text(), QStringLiteral("Глеб"));
    pupils->selectRow(4);
    EXPECT_EQ(view->chosenPupil(), QStringLiteral("Глеб"));
    ASSERT_EQ(view->history()->rowCount(), 1);
    EXPECT_EQ(view->history()->item(0, SummaryView::HistoryRightColumn)->text(),
              QStringLiteral("0 из 3"));
    EXPECT_EQ(view->history()->item(0, SummaryView::HistorySchoolMarkColumn)->text(),
              QStringLiteral("2"));

    // A filter narrows the summary; the chosen pupil stays chosen.
    dlg.nameEdit()->setText(QStringLiteral("е"));
    waitIdle(dlg);
    EXPECT_EQ(view->summary().records, 2);
    EXPECT_EQ(view->chosenPupil(), QStringLiteral("Глеб"));
    // Rows of the font's height, not the style's tall default.
    EXPECT_LE(pupils->verticalHeader()->defaultSectionSize(), pupils->fontMetrics().height() + 8);
}

TEST_F(JournalDlgTest, TheRecordsSortByAnyColumnAndShowTheSchoolMark) {
    MarkThresholds strict{60, 80, 100};
    CJournalDlg dlg(opener(), QStringLiteral("этот компьютер"), strict);
    waitIdle(dlg);
    EXPECT_EQ(dlg.model().recordAt(0).id, records.back().id) << "the newest first at first";
    select(dlg, {2}); // 4 of 5 right: among the last three once sorted
    const QUuid chosen = dlg.model().recordAt(2).id;
    dlg.table()->sortByColumn(JournalModel::RightColumn, Qt::AscendingOrder);
    waitIdle(dlg); // read again in that order
    ASSERT_EQ(dlg.model().rowCount(), 9);
    // The row chosen stays with its record, wherever the sort puts it.
    const QModelIndexList rows = dlg.table()->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_GE(rows.front().row(), 6);
    EXPECT_EQ(dlg.model().recordAt(rows.front().row()).id, chosen);
    for (int row = 1; row < dlg.model().rowCount(); ++row)
        EXPECT_LE(dlg.model().recordAt(row - 1).correctCount,
                  dlg.model().recordAt(row).correctCount);
    for (int row = 0; row < dlg.model().rowCount(); ++row) {
        const JournalRecord& r = dlg.model().recordAt(row);
        EXPECT_EQ(dlg.model().index(row, JournalModel::SchoolMarkColumn).data().toInt(),
                  SchoolMark(r.correctCount, r.questionCount, strict));
    }
}

#ifndef _WIN32
TEST_F(JournalDlgTest, ThePupilsSheetAndTheSummaryGoToPdf) {
    CJournalDlg dlg(opener(), QStringLiteral("этот компьютер"));
    waitIdle(dlg);
    dlg.show();
    services.expectWarning(QStringLiteral("Выберите одну запись на вкладке «Записи», чтобы "
                                          "напечатать лист ученика, или откройте вкладку "
                                          "«Сводка»!"));
    QTest::mouseClick(dlg.pdfButton(), Qt::LeftButton);
    EXPECT_TRUE(services.allAnswered());

    select(dlg, {0});
    const JournalRecord& newest = records.back();
    const QString sheet = dir.filePath(QStringLiteral("лист.pdf"));
    services.expectSaveFile(sheet);
    QTest::mouseClick(dlg.pdfButton(), Qt::LeftButton);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(services.last().options.defaultExtension, QStringLiteral("pdf"));
    const QString text = pdfText(sheet);
    EXPECT_TRUE(text.contains(newest.pupilName)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("%1 из 20").arg(newest.mark)));
    EXPECT_TRUE(text.contains(newest.wrongList.section(QStringLiteral("\r\n"), 0, 0)));

    dlg.tabs()->setCurrentWidget(dlg.summary());
    waitIdle(dlg);
    const QString summary = dir.filePath(QStringLiteral("сводка.pdf"));
    services.expectSaveFile(summary);
    QTest::mouseClick(dlg.pdfButton(), Qt::LeftButton);
    const QString classText = pdfText(summary);
    EXPECT_TRUE(classText.contains(QStringLiteral("Сводка результатов")))
        << classText.toStdString();
    EXPECT_TRUE(classText.contains(QStringLiteral("Отбор: все тесты")));
    EXPECT_TRUE(classText.contains(QStringLiteral("Записей: 9")));
}
#endif

TEST_F(JournalDlgTest, ReadsAPageAtATimeAsTheTableScrollsAndExportsThemAll) {
    ASSERT_TRUE(store->beginBatch());
    for (int n = 9; n < 450; ++n)
        ASSERT_EQ(store->insertInBatch(test::SampleRecord(n), false), InsertOutcome::Inserted);
    ASSERT_TRUE(store->commitBatch());
    CJournalDlg dlg(opener(), QStringLiteral("этот компьютер"));
    dlg.show();
    waitIdle(dlg);
    EXPECT_EQ(dlg.model().rowCount(), 200) << "one page";
    EXPECT_EQ(dlg.status()->text(), QStringLiteral("Показано записей: 450 из 450"));
    // The view asks for the next page when it is scrolled to the end of what it has.
    for (int expected : {400, 450})
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                dlg.table()->scrollToBottom();
                return dlg.model().rowCount() == expected;
            },
            20000))
            << dlg.model().rowCount();
    dlg.table()->scrollToBottom();
    waitIdle(dlg);
    EXPECT_EQ(dlg.model().rowCount(), 450);
    EXPECT_TRUE(dlg.model().atEnd());
    const auto all = store->list();
    ASSERT_TRUE(all);
    for (int row = 0; row < 450; ++row)
        ASSERT_EQ(dlg.model().recordAt(row).id, (*all)[static_cast<std::size_t>(row)].id) << row;

    dlg.table()->scrollToTop();
    dlg.nameEdit()->setText(QStringLiteral("Иванов"));
    waitIdle(dlg);
    ASSERT_EQ(dlg.model().rowCount(), 200) << "read afresh for the name, one page";
    const QString path = dir.filePath(QStringLiteral("все.csv"));
    services.expectSaveFile(path);
    QTest::mouseClick(dlg.exportButton(), Qt::LeftButton);
    waitIdle(dlg);
    const QStringList rows =
        QString::fromStdString(test::ReadBytes(path).substr(3)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(rows.size(), 1 + 450 + 1) << "every row the filter lets through";
}

TEST_F(JournalDlgTest, ExportWritesTheRowsShownAsCsv) {
    CJournalDlg dlg(opener(), QStringLiteral("этот компьютер"));
    waitIdle(dlg);
    dlg.testBox()->setCurrentText(QStringLiteral("тест 2.exm"));
    waitIdle(dlg);
    const QString path = dir.filePath(QStringLiteral("оценки.csv"));
    services.expectSaveFile(path);
    QTest::mouseClick(dlg.exportButton(), Qt::LeftButton);
    waitIdle(dlg);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(services.last().options.defaultExtension, QStringLiteral("csv"));
    EXPECT_TRUE(services.last().options.confirmOverwrite);
    const std::string bytes = test::ReadBytes(path);
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    const QStringList rows = QString::fromStdString(bytes.substr(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 1 + 3 + 1);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("Дата;Ученик;")));
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral(";Балл;Из;Оценка")));
    EXPECT_TRUE(rows[1].contains(QStringLiteral(";\"Иванов «8»; \"\"Ваня\"\"\";")))
        << rows[1].toStdString();
}

TEST_F(JournalDlgTest, DeleteAsksFirstAndRemovesOnlyTheChosen) {
    CJournalDlg dlg(opener(), QStringLiteral("этот компьютер"));
    waitIdle(dlg);
    dlg.show();
    services.expectWarning(QStringLiteral("Выберите записи, которые нужно удалить!"));
    QTest::mouseClick(dlg.deleteButton(), Qt::LeftButton);

    select(dlg, {0, 2});
    const QUuid kept = dlg.model().recordAt(1).id;
    services.expectQuestion(QStringLiteral("Удалить выбранные записи (2) из журнала?"),
                            QStringLiteral("УДАЛЕНИЕ!"), false);
    QTest::mouseClick(dlg.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(store->list()->size(), 9u);

    select(dlg, {0, 2});
    services.expectQuestion(QStringLiteral("Удалить выбранные записи (2) из журнала?"),
                            QStringLiteral("УДАЛЕНИЕ!"), true);
    QTest::mouseClick(dlg.deleteButton(), Qt::LeftButton);
    waitIdle(dlg);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(store->list()->size(), 7u);
    EXPECT_EQ(dlg.model().rowCount(), 7);
    EXPECT_EQ(dlg.model().recordAt(0).id, kept);
}

} // namespace
} // namespace examora
