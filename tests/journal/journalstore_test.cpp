#include "journal.h"
#include "journalstore.h"
#include "sampledata.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace examora {
namespace {

using test::SampleRecord;

// A second, plain connection to look at the file from outside the store.
class RawSqlite {
  public:
    explicit RawSqlite(const QString& path) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_db.open();
    }
    ~RawSqlite() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QVariant value(const QString& sql) {
        QSqlQuery q(m_db);
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }
    bool exec(const QString& sql) {
        QSqlQuery q(m_db);
        return q.exec(sql);
    }

  private:
    QString m_name = QStringLiteral("raw");
    QSqlDatabase m_db;
};

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct LocalJournalTest : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("журнал/journal.sqlite"));

    std::unique_ptr<JournalStore> open() {
        QString error;
        auto store = JournalStore::OpenLocal(path, &error);
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }
};

TEST_F(LocalJournalTest, ARecordComesBackWhole) {
    auto store = open();
    ASSERT_TRUE(store);
    const JournalRecord record = SampleRecord(4);
    ASSERT_EQ(store->insert(record), InsertOutcome::Inserted);

    const auto details = store->details(record.id);
    ASSERT_TRUE(details);
    EXPECT_EQ(*details, record);
    EXPECT_EQ(details->finishedUtc.time().msec(), 123);

    // The list holds what the table, the export and the reports' versions use.
    const auto rows = store->list();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    JournalRecord summary;
    summary.id = record.id;
    summary.finishedUtc = record.finishedUtc;
    summary.finishedOffset = record.finishedOffset;
    summary.testFileName = record.testFileName;
    summary.testPath = record.testPath;
    summary.testSha256 = record.testSha256;
    summary.questionCount = record.questionCount;
    summary.correctCount = record.correctCount;
    summary.mark = record.mark;
    summary.maxMark = record.maxMark;
    summary.login = record.login;
    summary.computer = record.computer;
    summary.pupilName = record.pupilName;
    EXPECT_EQ(rows->front(), summary);
}

TEST_F(LocalJournalTest, TheSameIdTwiceIsKeptOnce) {
    auto store = open();
    ASSERT_TRUE(store);
    JournalRecord record = SampleRecord(1);
    ASSERT_EQ(store->insert(record), InsertOutcome::Inserted);
    JournalRecord again = record;
    again.mark = 0; // a resend never changes what is stored
    EXPECT_EQ(store->insert(again), InsertOutcome::AlreadyStored);
    ASSERT_EQ(store->list()->size(), 1u);
    EXPECT_EQ(store->details(record.id)->mark, record.mark);
    RawSqlite raw(path);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM answers")).toInt(), 5);
}

TEST_F(LocalJournalTest, NewestFirstAndDeleteTakesTheAnswersAlong) {
    auto store = open();
    ASSERT_TRUE(store);
    std::vector<JournalRecord> records;
    for (int n : {3, 1, 2}) {
        records.push_back(SampleRecord(n));
        ASSERT_EQ(store->insert(records.back()), InsertOutcome::Inserted);
    }
    auto rows = store->list();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].id, records[0].id);
    EXPECT_EQ((*rows)[1].id, records[2].id);
    EXPECT_EQ((*rows)[2].id, records[1].id);

    ASSERT_TRUE(store->remove({records[0].id, records[1].id}));
    rows = store->list();
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().id, records[2].id);
    RawSqlite raw(path);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM answers")).toInt(), 5);
}

TEST_F(LocalJournalTest, WalModeAndTheCurrentSchemaVersion) {
    auto store = open();
    ASSERT_TRUE(store);
    RawSqlite raw(path);
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), kJournalSchemaVersion);
}

TEST_F(LocalJournalTest, AnOlderJournalIsMigratedAndKeepsItsRecords) {
    const JournalRecord record = SampleRecord(2);
    {
        auto store = open();
        ASSERT_TRUE(store);
        ASSERT_EQ(store->insert(record), InsertOutcome::Inserted);
    }
    {
        // Version 1 had no indexes and nothing of exam mode.
        RawSqlite raw(path);
        ASSERT_TRUE(raw.exec(QStringLiteral("DROP INDEX results_by_finish")));
        ASSERT_TRUE(raw.exec(QStringLiteral("DROP INDEX results_by_test")));
        for (const char* column : {"run_end", "exam_settings", "order_seed"})
            ASSERT_TRUE(raw.exec(
                QStringLiteral("ALTER TABLE results DROP COLUMN %1").arg(QLatin1String(column))));
        for (const char* column : {"shown_number", "shown_button"})
            ASSERT_TRUE(raw.exec(
                QStringLiteral("ALTER TABLE answers DROP COLUMN %1").arg(QLatin1String(column))));
        ASSERT_TRUE(raw.exec(QStringLiteral("DROP TABLE open_runs")));
        ASSERT_TRUE(raw.exec(QStringLiteral("PRAGMA user_version = 1")));
    }
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(*store->details(record.id), record);
    RawSqlite raw(path);
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), kJournalSchemaVersion);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'index' "
                                       "AND name LIKE 'results_by_%'"))
                  .toInt(),
              2);
}

TEST_F(LocalJournalTest, ANewerJournalIsRefusedAndLeftAsItIs) {
    {
        auto store = open();
        ASSERT_TRUE(store);
        ASSERT_EQ(store->insert(SampleRecord(1)), InsertOutcome::Inserted);
    }
    {
        RawSqlite raw(path);
        ASSERT_TRUE(raw.exec(QStringLiteral("PRAGMA user_version = 7")));
    }
    const QByteArray before = readBytes(path);
    QString error;
    LocalOpenReport report;
    EXPECT_FALSE(JournalStore::OpenLocal(path, &error, &report));
    EXPECT_TRUE(error.contains(QStringLiteral("более новой версией"))) << error.toStdString();
    EXPECT_TRUE(report.movedTo.isEmpty());
    EXPECT_EQ(readBytes(path), before);
}

struct DamageCase {
    const char* name;
    std::function<void(const QString& path)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

struct DamagedJournal : LocalJournalTest, ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedJournal, IsMovedAsideAndANewOneBegun) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    GetParam().damage(path);
    const bool wasFolder = QFileInfo(path).isDir();
    const QByteArray before = wasFolder ? QByteArray() : readBytes(path);

    QString error;
    LocalOpenReport report;
    auto store = JournalStore::OpenLocal(path, &error, &report);
    ASSERT_TRUE(store) << error.toStdString();
    ASSERT_FALSE(report.movedTo.isEmpty());
    EXPECT_TRUE(report.notice.contains(path)) << report.notice.toStdString();
    EXPECT_TRUE(report.notice.contains(report.movedTo)) << report.notice.toStdString();
    if (wasFolder)
        EXPECT_TRUE(QFileInfo(report.movedTo).isDir());
    else
        EXPECT_EQ(readBytes(report.movedTo), before) << "the damaged file is kept as it was";

    EXPECT_TRUE(store->list()->empty());
    const JournalRecord record = SampleRecord(9);
    EXPECT_EQ(store->insert(record), InsertOutcome::Inserted);
    EXPECT_EQ(*store->details(record.id), record);
}

INSTANTIATE_TEST_SUITE_P(
    LocalJournal, DamagedJournal,
    ::testing::Values(DamageCase{"NotADatabase",
                                 [](const QString& path) {
                                     QFile f(path);
                                     ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                                     f.write(QByteArray(8192, 'x'));
                                 }},
                      DamageCase{"FolderInItsPlace",
                                 [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }},
                      // A real journal whose pages after the first were overwritten.
                      DamageCase{"PagesOverwritten",
                                 [](const QString& path) {
                                     {
                                         QString error;
                                         auto store = JournalStore::OpenLocal(path, &error);
                                         ASSERT_TRUE(store);
                                         for (int n = 0; n < 200; ++n)
                                             ASSERT_EQ(store->insert(SampleRecord(n)),
                                                       InsertOutcome::Inserted);
                                     }
                                     QFile f(path);
                                     ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                                     ASSERT_GT(f.size(), 3 * 4096);
                                     f.seek(4096);
                                     f.write(QByteArray(qsizetype{2} * 4096, '\x5A'));
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalJournalTest, TheOutboxHoldsWhatIsStillToBeSent) {
    auto store = open();
    ASSERT_TRUE(store);
    const JournalRecord first = SampleRecord(1), second = SampleRecord(2), local = SampleRecord(3);
    ASSERT_EQ(store->insert(second, true), InsertOutcome::Inserted);
    ASSERT_EQ(store->insert(first, true), InsertOutcome::Inserted);
    ASSERT_EQ(store->insert(local, false), InsertOutcome::Inserted);
    EXPECT_EQ(store->outboxCount(), 2);
    EXPECT_EQ(*store->outbox(), (std::vector<QUuid>{first.id, second.id})) << "oldest first";
    ASSERT_TRUE(store->dropFromOutbox(first.id));
    EXPECT_EQ(*store->outbox(), std::vector<QUuid>{second.id});
    EXPECT_EQ(store->list()->size(), 3u) << "sent records stay in the local journal";
    ASSERT_TRUE(store->remove({second.id}));
    EXPECT_EQ(store->outboxCount(), 0);
}

TEST_F(LocalJournalTest, VersionAnswersAreTheRunsOfOneSha256Only) {
    auto store = open();
    ASSERT_TRUE(store);
    // Two runs of one version and one of another version under the same file name.
    JournalRecord first = SampleRecord(0, 3), second = SampleRecord(6, 2),
                  other = SampleRecord(1, 3);
    other.testFileName = first.testFileName;
    ASSERT_EQ(first.testSha256, second.testSha256);
    ASSERT_NE(first.testSha256, other.testSha256);
    for (const JournalRecord& r : {first, second, other})
        ASSERT_EQ(store->insert(r), InsertOutcome::Inserted) << store->lastError().toStdString();

    auto runs = store->versionAnswers(first.testSha256);
    ASSERT_TRUE(runs) << store->lastError().toStdString();
    ASSERT_EQ(runs->size(), 2u);
    if ((*runs)[0].id != first.id)
        std::swap((*runs)[0], (*runs)[1]);
    EXPECT_EQ((*runs)[0].id, first.id);
    EXPECT_EQ((*runs)[0].answers, first.answers);
    EXPECT_EQ((*runs)[1].id, second.id);
    EXPECT_EQ((*runs)[1].answers, second.answers);
    EXPECT_TRUE(store->versionAnswers(QString(64, QLatin1Char('0')))->empty());
}

// A run in exam mode: shuffled, cut short by its time, each answer with where it was shown.
JournalRecord examRecord(int n) {
    JournalRecord r = SampleRecord(n, 3);
    r.end = RunEnd::TimeUp;
    r.examSettings = QStringLiteral("ShuffleQuestions=1\r\nTimeLimitMinutes=1\r\n");
    r.orderSeed = QStringLiteral("00000000deadbeef");
    for (std::size_t i = 0; i < r.answers.size(); ++i) {
        r.answers[i].shownNumber = 3 - static_cast<int>(i);
        r.answers[i].shownButton = 4 - r.answers[i].button + 1;
    }
    return r;
}

TEST_F(LocalJournalTest, AnExamRecordComesBackWithItsEndRulesAndShownPlaces) {
    auto store = open();
    ASSERT_TRUE(store);
    const JournalRecord record = examRecord(4);
    ASSERT_EQ(store->insert(record), InsertOutcome::Inserted);
    EXPECT_EQ(*store->details(record.id), record);
    const auto rows = store->list();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().end, RunEnd::TimeUp);
}

TEST_F(LocalJournalTest, ARunInProgressIsKeptReplacedAndEndsWithItsRecord) {
    auto store = open();
    ASSERT_TRUE(store);
    JournalRecord run = examRecord(1);
    run.end = RunEnd::Interrupted;
    run.answers.resize(1);
    ASSERT_TRUE(store->keepOpenRun(run, 1500));
    run.answers = examRecord(1).answers;
    ASSERT_TRUE(store->keepOpenRun(run, 4200));
    JournalRecord other = examRecord(2);
    ASSERT_TRUE(store->keepOpenRun(other, 10));

    auto kept = store->openRuns();
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 2u);
    const auto mine = std::find_if(kept->begin(), kept->end(),
                                   [&](const OpenRun& o) { return o.record.id == run.id; });
    ASSERT_NE(mine, kept->end());
    EXPECT_EQ(mine->record, run);
    EXPECT_EQ(mine->usedMs, 4200);
    EXPECT_TRUE(store->list()->empty()) << "a run in progress is no record yet";

    // Its record takes it away in the same transaction; the other is given up.
    run.end = RunEnd::Finished;
    ASSERT_EQ(store->insert(run), InsertOutcome::Inserted);
    ASSERT_TRUE(store->dropOpenRun(other.id));
    EXPECT_TRUE(store->openRuns()->empty());
    EXPECT_EQ(store->list()->size(), 1u);
}

// The facade as the main window uses it.
struct JournalFacadeTest : LocalJournalTest {
    Journal journal;
    QString openJournal() {
        Journal::Config config;
        config.localPath = path;
        return journal.open(config);
    }
    int stored() {
        auto rows = journal.local() ? journal.local()->list() : std::nullopt;
        return rows ? static_cast<int>(rows->size()) : -1;
    }
};

TEST_F(JournalFacadeTest, ARecordGoesIntoTheJournalOnThisComputer) {
    EXPECT_EQ(openJournal(), QString());
    const auto outcome = journal.record(SampleRecord(1));
    EXPECT_EQ(outcome.place, Journal::Place::Journal);
    EXPECT_EQ(outcome.line, QStringLiteral("Результат записан в журнал"));
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(journal.local()->outboxCount(), 0);
}

TEST_F(JournalFacadeTest, AFullDiskKeepsRecordsInMemoryUntilTheyCanBeWritten) {
    ASSERT_EQ(openJournal(), QString());
    ASSERT_EQ(journal.record(SampleRecord(0)).place, Journal::Place::Journal);
    RawSqlite raw(path);
    const int pages = raw.value(QStringLiteral("PRAGMA page_count")).toInt();
    journal.local()->limitPagesForTest(pages);

    const JournalRecord first = SampleRecord(1, 400), second = SampleRecord(2, 400);
    const auto outcome = journal.record(first);
    EXPECT_EQ(outcome.place, Journal::Place::Memory);
    EXPECT_TRUE(outcome.line.startsWith(QStringLiteral("Результат пока не записан в журнал")))
        << outcome.line.toStdString();
    EXPECT_EQ(journal.record(second).place, Journal::Place::Memory);
    EXPECT_EQ(journal.unwrittenCount(), 2);
    EXPECT_FALSE(journal.flushMemory());
    EXPECT_EQ(stored(), 1);

    journal.local()->limitPagesForTest(1 << 30);
    EXPECT_TRUE(journal.flushMemory());
    EXPECT_EQ(journal.unwrittenCount(), 0);
    EXPECT_EQ(*journal.local()->details(first.id), first);
    EXPECT_EQ(*journal.local()->details(second.id), second);
}

TEST_F(JournalFacadeTest, AJournalThatCannotBeMadeIsReportedAndRecordsWait) {
    // A file where the journal's folder should be.
    QFile blocker(dir.filePath(QStringLiteral("журнал")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString notice = openJournal();
    EXPECT_TRUE(notice.contains(QFileInfo(path).absolutePath())) << notice.toStdString();
    EXPECT_EQ(journal.record(SampleRecord(1)).place, Journal::Place::Memory);
    EXPECT_EQ(journal.unwrittenCount(), 1);

    ASSERT_TRUE(blocker.remove());
    EXPECT_TRUE(journal.flushMemory());
    EXPECT_EQ(stored(), 1);
}

TEST_F(JournalFacadeTest, ADamagedJournalIsNamedWithWhereItWent) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a journal, but somebody's file");
    f.close();
    const QString notice = openJournal();
    EXPECT_TRUE(notice.contains(path)) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral(".damaged-"))) << notice.toStdString();
    EXPECT_EQ(journal.record(SampleRecord(1)).place, Journal::Place::Journal);
}

TEST_F(JournalFacadeTest, ARunLeftByACrashIsOfferedOnceAndNotWhileItsProgramRuns) {
    EXPECT_EQ(openJournal(), QString());
    JournalRecord run = examRecord(7);
    run.end = RunEnd::Interrupted;
    {
        Journal running;
        Journal::Config config;
        config.localPath = path;
        EXPECT_EQ(running.open(config), QString());
        ASSERT_TRUE(running.keepOpenRun(run, 3000));
        EXPECT_FALSE(journal.leftOverRun()) << "the program that keeps it is still running";
    }
    // Its program gone without a record, as after a crash.
    const auto left = journal.leftOverRun();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->record, run);
    EXPECT_EQ(left->usedMs, 3000);
    EXPECT_FALSE(journal.leftOverRun()) << "offered once";
    EXPECT_EQ(journal.record(left->record).place, Journal::Place::Journal);
    EXPECT_TRUE(journal.local()->openRuns()->empty());
    EXPECT_EQ(journal.local()->details(run.id)->end, RunEnd::Interrupted);
}

} // namespace
} // namespace examora
