#include "appsettings.h"
#include "journaldlg.h"
#include "journalstore.h"
#include "runnertesthelpers.h"
#include "sampledata.h"
#include "scriptedservices.h"
#include "settingsdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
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
    if (!JournalStore::ServerDriverAvailable())
        GTEST_SKIP() << "no PostgreSQL driver in this build";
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
    AppSettings s;
    s.askPupilName = true;
    s.useServer = true;
    s.server.service = QStringLiteral("examora-room");
    s.server.port = 6000;
    s.Save();
    EXPECT_EQ(AppSettings::Load(), s);
    const QString file = QSettings(QSettings::IniFormat, QSettings::UserScope,
                                   QStringLiteral("Examora"), QStringLiteral("Examora"))
                             .fileName();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().toLower().contains("password"));
    AppSettings{}.Save();
}

// Without Qt's PostgreSQL driver (the Windows build) the window says the journal stays here and
// offers no server; with it, the note is not there.
TEST(SettingsDlg, SaysPlainlyWhenThisBuildKeepsTheJournalOnThisComputerOnly) {
    AppSettings in;
    in.useServer = true;
    in.server.host = QStringLiteral("school-server");
    CSettingsDlg dlg(in);
    const bool driver = JournalStore::ServerDriverAvailable();
    EXPECT_EQ(dlg.localOnlyNote()->isVisibleTo(&dlg), !driver);
    EXPECT_TRUE(dlg.localOnlyNote()->text().contains(
        QStringLiteral("журнал хранится только на этом компьютере")));
    EXPECT_EQ(dlg.serverButton()->isEnabled(), driver);
    EXPECT_EQ(dlg.settings().useServer, driver);
    EXPECT_EQ(dlg.hostEdit()->isEnabled(), driver);
    EXPECT_EQ(dlg.settings().server.host, in.server.host) << "the saved server is kept";
}

TEST(SettingsDlg, CheckingAServerThatIsAwaySaysSoWithoutABox) {
    if (!JournalStore::ServerDriverAvailable())
        GTEST_SKIP() << "no PostgreSQL driver in this build";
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
        QString error;
        store = JournalStore::OpenLocal(dir.filePath(QStringLiteral("j.sqlite")), &error);
        ASSERT_TRUE(store) << error.toStdString();
        for (int n = 0; n < 9; ++n) {
            records.push_back(test::SampleRecord(n));
            ASSERT_EQ(store->insert(records.back()), InsertOutcome::Inserted);
        }
    }
    JournalReader::Opener opener() const {
        const QString path = dir.filePath(QStringLiteral("j.sqlite"));
        return
            [path](QString* error) { return JournalStore::OpenLocal(path, error, nullptr, false); };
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

    dlg.testBox()->setCurrentText(QStringLiteral("тест 1.exm"));
    EXPECT_EQ(dlg.model().rowCount(), 3);
    dlg.nameEdit()->setText(QStringLiteral("«4»"));
    ASSERT_EQ(dlg.model().rowCount(), 1);
    EXPECT_EQ(dlg.status()->text(), QStringLiteral("Показано записей: 1 из 9"));
    dlg.nameEdit()->clear();
    dlg.testBox()->setCurrentIndex(0);
    dlg.periodBox()->setChecked(true);
    dlg.fromEdit()->setDate(QDate(2020, 1, 1));
    dlg.toEdit()->setDate(QDate(2020, 1, 2));
    EXPECT_EQ(dlg.model().rowCount(), 0);
    dlg.periodBox()->setChecked(false);
    EXPECT_EQ(dlg.model().rowCount(), 9);

    select(dlg, {0});
    const QString details = dlg.details()->toPlainText();
    EXPECT_TRUE(details.contains(records.back().pupilName)) << details.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("Вы ответили неправильно:")));
    EXPECT_TRUE(details.contains(records.back().wrongList.section(QStringLiteral("\r\n"), 0, 0)));
    EXPECT_TRUE(details.contains(records.back().testSha256));
}

TEST_F(JournalDlgTest, AJournalThatCannotBeReachedIsSaidInTheWindowWithoutABox) {
    if (!JournalStore::ServerDriverAvailable())
        GTEST_SKIP() << "no PostgreSQL driver in this build";
    ServerSettings away;
    away.host = QStringLiteral("127.0.0.1");
    away.port = 1; // nothing listens there
    away.database = QStringLiteral("examora");
    away.user = QStringLiteral("ivanova");
    away.connectTimeoutSeconds = 1;
    CJournalDlg dlg([away](QString* error) { return JournalStore::OpenServer(away, error, false); },
                    QStringLiteral("сервер"));
    EXPECT_TRUE(dlg.isBusy()) << "the window is up before the server answers";
    waitIdle(dlg);
    EXPECT_TRUE(dlg.status()->text().startsWith(
        QStringLiteral("Журнал не читается: Нет связи с сервером журнала")))
        << dlg.status()->text().toStdString();
    EXPECT_EQ(dlg.model().rowCount(), 0);
    EXPECT_TRUE(services.asked().empty());
}

TEST_F(JournalDlgTest, ItemAnalysisForTheChosenTest) {
    CJournalDlg dlg(opener(), QStringLiteral("этот компьютер"));
    waitIdle(dlg);
    EXPECT_EQ(dlg.analysis()->rowCount(), 0) << "no single test chosen";
    dlg.testBox()->setCurrentText(QStringLiteral("тест 0.exm"));
    waitIdle(dlg);
    const auto stats = store->itemAnalysis(QStringLiteral("тест 0.exm"));
    ASSERT_TRUE(stats);
    ASSERT_EQ(dlg.analysis()->rowCount(), static_cast<int>(stats->size()));
    ASSERT_EQ(dlg.analysis()->rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        const ItemStat& s = (*stats)[static_cast<std::size_t>(row)];
        EXPECT_EQ(dlg.analysis()->item(row, 0)->text(), QString::number(s.questionNumber));
        EXPECT_EQ(dlg.analysis()->item(row, 1)->text(), QStringLiteral("3"));
        EXPECT_TRUE(dlg.analysis()->item(row, 2)->text().startsWith(QString::number(s.wrong)));
    }
    // Most often wrong first.
    EXPECT_GE((*stats)[0].wrong, (*stats)[4].wrong);
}

TEST_F(JournalDlgTest, ExportWritesTheRowsShownAsCsv) {
    CJournalDlg dlg(opener(), QStringLiteral("этот компьютер"));
    waitIdle(dlg);
    dlg.testBox()->setCurrentText(QStringLiteral("тест 2.exm"));
    const QString path = dir.filePath(QStringLiteral("оценки.csv"));
    services.expectSaveFile(path);
    QTest::mouseClick(dlg.exportButton(), Qt::LeftButton);
    EXPECT_TRUE(services.allAnswered());
    EXPECT_EQ(services.last().options.defaultExtension, QStringLiteral("csv"));
    EXPECT_TRUE(services.last().options.confirmOverwrite);
    const std::string bytes = test::ReadBytes(path);
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    const QStringList rows = QString::fromStdString(bytes.substr(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 1 + 3 + 1);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("Дата;Ученик;")));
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
