// SPDX-License-Identifier: GPL-3.0-or-later
#include "childprocess.h"
#include "journal.h"
#include "journalsalvage.h"
#include "journalstore.h"
#include "rawsqlite.h"
#include "sampledata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <utility>

namespace examora {
namespace {

using test::kIndexesOf2;
using test::kIndexesOf3;
using test::RawSqlite;
using test::SampleRecord;

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test a temporary folder of its own. Nothing exists at the journal's path at the
// start, so the first open() makes the journal. A test that closes its store before reading the
// file does so because SQLite keeps recent writes in a -wal file beside the database and folds
// them into the main file when the last connection closes.
struct LocalJournalTest : ::testing::Test {
    QTemporaryDir dir;
    // Declared after dir, because its initializer calls dir.filePath(). The subfolder is not made
    // here: a test that puts a file there itself has to make the folder first. Its Cyrillic name
    // takes every open through a path that is not plain ASCII.
    QString path = dir.filePath(QStringLiteral("журнал/journal.sqlite"));

    // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. A failure is
    // reported with the store's message and a null pointer still comes back, so callers assert the
    // pointer before using it.
    std::unique_ptr<JournalStore> open() {
        JournalError error;
        auto store = JournalStore::OpenLocal(path, &error);
        EXPECT_TRUE(store) << error.message.toStdString();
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
    // Names the milliseconds outright, so the test also fails if the sample stops having a
    // fraction of a second and the comparison above no longer proves that one is kept.
    EXPECT_EQ(details->finishedUtc.time().msec(), 123);

    // The list holds what the table, the export and the reports' versions use.
    const auto rows = store->list();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    // Built field by field instead of copied from the record: what is not set here stays at its
    // default. A field that list() begins to fill has to be added here as well.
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
    // Looks past the store into the table: 5 is the answers of one sample, so 10 would mean that
    // the refused insert had still written its answers.
    RawSqlite raw(path);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM answers")).toInt(), 5);
}

TEST_F(LocalJournalTest, NewestFirstAndDeleteTakesTheAnswersAlong) {
    auto store = open();
    ASSERT_TRUE(store);
    std::vector<JournalRecord> records;
    // The insertion order 3, 1, 2 is neither the expected order 3, 2, 1 nor its reverse, so rows
    // returned in the order of insertion, or backwards, would fail. A higher n is a later finish.
    for (int n : {3, 1, 2}) {
        records.push_back(SampleRecord(n));
        ASSERT_EQ(store->insert(records.back()), InsertOutcome::Inserted);
    }
    auto rows = store->list();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    // records is in insertion order: index 0 is sample 3, index 1 is sample 1 and index 2 is
    // sample 2.
    EXPECT_EQ((*rows)[0].id, records[0].id);
    EXPECT_EQ((*rows)[1].id, records[2].id);
    EXPECT_EQ((*rows)[2].id, records[1].id);

    ASSERT_TRUE(store->remove({records[0].id, records[1].id}));
    rows = store->list();
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().id, records[2].id);
    RawSqlite raw(path);
    // Three samples wrote 15 answers; with two of them removed, the 5 of sample 2 have to be what
    // is left, with no orphans of the others.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM answers")).toInt(), 5);
}

TEST_F(LocalJournalTest, WalModeAndTheCurrentSchemaVersion) {
    auto store = open();
    ASSERT_TRUE(store);
    // A second connection sees both values because they are kept in the database file: WAL mode
    // outlasts the connection that set it, unlike most journal modes.
    RawSqlite raw(path);
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), kJournalSchemaVersion);
}

// A journal of each older version goes through every later step: 1 had no indexes, 2 nothing
// of exam mode nor the window's orders, 3 no server calls, up to 5 the texts in NOCASE.
TEST_F(LocalJournalTest, AnOlderJournalIsMigratedAndKeepsItsRecords) {
    // Runs up to the version before the current one, so raising kJournalSchemaVersion adds a round
    // here by itself, and test::MakeJournalOlder then has to be able to produce that version too.
    for (int from = 1; from < kJournalSchemaVersion; ++from) {
        // The body is the same in each round, so a failure message needs the starting version to
        // be of use.
        SCOPED_TRACE(from);
        // Each round begins with no journal. The -wal and -shm files go with the main file, since
        // SQLite finds them by name and would take them for those of the new database.
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        const JournalRecord record = SampleRecord(2);
        JournalRecord openRun = SampleRecord(3);
        // The run in progress has another id than the record, so storing the one cannot take the
        // other away.
        openRun.end = RunEnd::Interrupted;
        {
            auto store = open();
            ASSERT_TRUE(store);
            ASSERT_EQ(store->insert(record), InsertOutcome::Inserted);
            ASSERT_TRUE(store->keepOpenRun(openRun, 1234));
        }
        // The store above is closed by the end of its block, so the file is taken back to the
        // older form with no other connection on it.
        ASSERT_EQ(test::MakeJournalOlder(path, from), QString());
        auto store = open();
        ASSERT_TRUE(store);
        EXPECT_EQ(*store->details(record.id), record);
        // What exam mode and the class server keep works on the migrated file.
        const auto runs = store->openRuns();
        ASSERT_TRUE(runs);
        // Taking the journal back below the exam schema loses the open run, as those versions have
        // no place for it; from kExamSchemaVersion on, the run has to survive the migration.
        EXPECT_EQ(runs->size(), from < kExamSchemaVersion ? 0u : 1u);
        // A positive result means that the call was queued, which needs the table that the older
        // versions lack.
        EXPECT_GT(store->queueCall(QStringLiteral("examora.answer"), {1, 2}), 0)
            << store->lastError().toStdString();
        RawSqlite raw(path);
        EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), kJournalSchemaVersion);
        auto indexCount = [&raw](const char* index) {
            return raw
                .value(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'index' "
                                      "AND name = '%1'")
                           .arg(QLatin1String(index)))
                .toInt();
        };
        for (const char* index : kIndexesOf2)
            EXPECT_EQ(indexCount(index), 1) << index;
        for (const char* index : kIndexesOf3)
            EXPECT_EQ(indexCount(index), 1) << index;
        // Finding an index by its name is not enough: SQLite can sort by an index only if its
        // collation is the one the query orders by, so an index left in the old order would be
        // there and not be used for the list.
        for (const QString& index : raw.textIndexes())
            EXPECT_TRUE(index.contains(QLatin1String(ShownTextOrder(Dialect::Sqlite))))
                << index.toStdString() << " in the order the window lists texts in";
    }
}

TEST_F(LocalJournalTest, ANewerJournalIsRefusedAndLeftAsItIs) {
    {
        auto store = open();
        ASSERT_TRUE(store);
        ASSERT_EQ(store->insert(SampleRecord(1)), InsertOutcome::Inserted);
    }
    {
        RawSqlite raw(path);
        // The number has to stay above kJournalSchemaVersion for this to be a newer journal; when
        // the schema reaches it, raise it here.
        ASSERT_TRUE(raw.exec(QStringLiteral("PRAGMA user_version = 7")));
    }
    // Read after the raw connection has closed, so the changed version is in the main file and not
    // just in its log.
    const QByteArray before = readBytes(path);
    JournalError error;
    LocalFault fault = LocalFault::None;
    EXPECT_FALSE(JournalStore::OpenLocal(path, &error, &fault));
    EXPECT_TRUE(error.message.contains(QStringLiteral("более новой версией")))
        << error.message.toStdString();
    EXPECT_EQ(fault, LocalFault::Newer);
    // The refusal has to come before any migration step or change of mode, as either would alter
    // the file.
    EXPECT_EQ(readBytes(path), before);
}

// A run in exam mode: shuffled, cut short by its time, each answer with where it was shown.
JournalRecord examRecord(int n) {
    // Three answers, and the numbering below counts on that.
    JournalRecord r = SampleRecord(n, 3);
    r.end = RunEnd::TimeUp;
    r.examSettings = QStringLiteral("ShuffleQuestions=1\r\nTimeLimitMinutes=1\r\n");
    r.orderSeed = QStringLiteral("00000000deadbeef");
    for (std::size_t i = 0; i < r.answers.size(); ++i) {
        // Reverses the questions: answers 0, 1 and 2 were shown as numbers 3, 2 and 1.
        r.answers[i].shownNumber = 3 - static_cast<int>(i);
        // Mirrors four buttons: 1 becomes 4, 2 becomes 3, 3 becomes 2 and 4 becomes 1. No button
        // keeps its place, so a store that mixed up the chosen button with the shown one would be
        // caught.
        r.answers[i].shownButton = 4 - r.answers[i].button + 1;
    }
    return r;
}

// A journal of n records, every third still queued for the server, every fifth
// (from the second) a run of exam mode.
std::vector<JournalRecord> fillJournal(const QString& path, int n) {
    // The record at index i is made from sample number i, which lets callers find a damaged record
    // by its number. The store closes on return, so the main file then holds all the rows, and
    // callers can read or damage its bytes directly.
    JournalError error;
    auto store = JournalStore::OpenLocal(path, &error);
    EXPECT_TRUE(store) << error.message.toStdString();
    std::vector<JournalRecord> records;
    // The EXPECT above does not stop the function, so a failed open ends here with an empty list
    // instead of a null pointer being used.
    if (!store)
        return records;
    EXPECT_TRUE(store->beginBatch());
    for (int i = 0; i < n; ++i) {
        // Samples 1, 6, 11 and so on are exam runs; 0, 3, 6 and so on are queued. The two patterns
        // overlap, as at 6, so a queued exam run is covered too. Of 300 records, 60 are exam runs
        // and 100 are queued.
        records.push_back(i % 5 == 1 ? examRecord(i) : SampleRecord(i));
        EXPECT_EQ(store->insertInBatch(records.back(), i % 3 == 0), InsertOutcome::Inserted);
    }
    EXPECT_TRUE(store->commitBatch());
    return records;
}

// Overwrites the page that holds this text (UTF-16, as the journal stores it) with junk. A
// sample's row, not an index's entry, holds its name followed by the program's version.
void damagePageHolding(const QString& path, const QString& text) {
    // A failed ASSERT leaves this helper but not the test that called it, which goes on with an
    // undamaged file.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray bytes = f.readAll();
    // size() counts UTF-16 units of two bytes each, hence the doubling. The bytes are taken in the
    // machine's own order, which has to be the one the database uses.
    const QByteArray needle(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // Takes the first match, so the text has to be one that occurs in the row alone. A bare name
    // could be found in an index first, and losing an index page loses no record.
    const qsizetype at = bytes.indexOf(needle);
    // Also stops when the text is not found, as indexOf() then gives -1. A match in the first 4096
    // bytes is refused because junk there would destroy the database header, which is another kind
    // of damage.
    ASSERT_GE(at, 4096) << "the text is not on a page after the header";
    // Rounds down to the start of the page: an offset of 10000 gives 2 * 4096 = 8192, and the
    // write below covers 8192 to 12287, one whole page and nothing of its neighbours.
    f.seek(at / 4096 * 4096);
    f.write(QByteArray(4096, '\x5A'));
}

QStringList filesIn(const QString& folder) {
    // Hidden and system entries count as well, so a helper file of any kind left beside the
    // journal shows up when two listings are compared. entryList() sorts by name, which makes the
    // lists comparable.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

TEST_F(LocalJournalTest, OpeningReadsNoPageButTheHeaderAndChangesNothing) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    fillJournal(path, 300);
    // Damage far into the file goes unnoticed by opening: no whole-file check there.
    damagePageHolding(path, QStringLiteral("Иванов «150»; \"Ваня\"2.0"));
    const QByteArray before = readBytes(path);
    {
        auto store = open();
        ASSERT_TRUE(store);
    }
    EXPECT_EQ(readBytes(path), before);
    const IntegrityReport report = JournalStore::CheckLocalIntegrity(path);
    EXPECT_EQ(report.verdict, IntegrityVerdict::Damaged) << report.details.toStdString();
    EXPECT_EQ(readBytes(path), before) << "the check only reads";
    // The counterpart to the damaged file: a check that called every journal damaged would pass
    // the lines above.
    fillJournal(dir.filePath(QStringLiteral("healthy.sqlite")), 10);
    EXPECT_EQ(
        JournalStore::CheckLocalIntegrity(dir.filePath(QStringLiteral("healthy.sqlite"))).verdict,
        IntegrityVerdict::Healthy);
}

TEST_F(LocalJournalTest, ADamagedJournalIsCopiedAsideAndItsReadableRecordsCarriedOver) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const std::vector<JournalRecord> records = fillJournal(path, 300);
    damagePageHolding(path, QStringLiteral("Иванов «150»; \"Ваня\"2.0"));
    const QByteArray before = readBytes(path);

    const SalvageReport report = SalvageDamagedJournal(path);
    ASSERT_TRUE(report.replaced) << report.error.message.toStdString();
    EXPECT_EQ(readBytes(report.copyPath), before) << "the copy is the damaged file as it was";
    // One page of about ten rows is lost, no more.
    EXPECT_LT(report.saved, 300);
    EXPECT_GE(report.saved, 280);
    const QString notice = SalvageNotice(path, report);
    EXPECT_TRUE(notice.contains(QStringLiteral("перенесено записей: %1").arg(report.saved)))
        << notice.toStdString();
    EXPECT_TRUE(notice.contains(report.copyPath));

    auto store = open();
    ASSERT_TRUE(store);
    // The file now at the old path is the new journal, and its rows have to agree with the number
    // that the report gives the user.
    EXPECT_EQ(static_cast<int>(store->list()->size()), report.saved);
    int found = 0, queued = 0;
    for (int i = 0; i < 300; ++i) {
        const auto back = store->details(records[static_cast<std::size_t>(i)].id);
        // Which neighbours shared the overwritten page depends on the layout, so a missing record
        // is passed over here and accounted for by the totals after the loop.
        if (!back)
            continue;
        ++found;
        EXPECT_EQ(*back, records[static_cast<std::size_t>(i)]) << "record " << i;
        // Adds 1 for a record that fillJournal() queued, by the same i % 3 rule, and just for
        // those that were carried over: the outbox must not name a lost record.
        queued += i % 3 == 0;
    }
    // With the size of the list checked above, this shows that every row in the new journal is one
    // of the original records.
    EXPECT_EQ(found, report.saved);
    EXPECT_FALSE(store->details(records[150].id)) << "its page was overwritten";
    EXPECT_EQ(store->outboxCount(), queued) << "what was unsent is still to be sent";
    EXPECT_EQ(JournalStore::CheckLocalIntegrity(path).verdict, IntegrityVerdict::Healthy);
}

#ifndef _WIN32 // Windows does not replace a file that is open
// A connection of another thread can still be open on the old file when it is replaced; its
// close must leave the new journal's log alone.
TEST_F(LocalJournalTest, AConnectionLeftOnTheReplacedFileLeavesTheNewJournalWhole) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    fillJournal(path, 3);
    auto left = open();
    ASSERT_TRUE(left);
    // Gives this connection a write of its own, so it has used the log of the old file before that
    // file is replaced.
    ASSERT_EQ(left->insert(SampleRecord(10)), InsertOutcome::Inserted);
    // The file is sound here; the salvage replaces it all the same, and the replacement is what
    // this test is about.
    const SalvageReport report = SalvageDamagedJournal(path);
    ASSERT_TRUE(report.replaced) << report.error.message.toStdString();
    auto window = open();
    ASSERT_TRUE(window);
    const JournalRecord after = SampleRecord(11);
    ASSERT_EQ(window->insert(after), InsertOutcome::Inserted);
    // The last connection to a database deletes the -wal file when it closes, and it does so by
    // name. That name now belongs to the new journal, whose log holds the record just inserted.
    left.reset();
    EXPECT_TRUE(window->details(after.id));
    EXPECT_EQ(window->insert(SampleRecord(12)), InsertOutcome::Inserted)
        << window->lastError().toStdString();
    // On POSIX the window's connection could go on reading a deleted log through its open handle.
    // A fresh connection has to find the log by its name, so this one shows whether it is still
    // there.
    auto later = open();
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->details(after.id)) << "the record made after the replacement is gone";
}
#endif

TEST_F(LocalJournalTest, AFileThatIsNoDatabaseIsCopiedAsideAndANewJournalBegun) {
    // QFile makes no folders, so the journal's folder has to exist before the file is written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two pages' worth of bytes without SQLite's header, so there is nothing in it to read as
        // a database.
        f.write(QByteArray(8192, 'x'));
    }
    JournalError error;
    LocalFault fault = LocalFault::None;
    EXPECT_FALSE(JournalStore::OpenLocal(path, &error, &fault));
    ASSERT_EQ(fault, LocalFault::Damaged) << error.message.toStdString();
    EXPECT_EQ(readBytes(path), QByteArray(8192, 'x')) << "opening wrote nothing into it";
    const SalvageReport report = SalvageDamagedJournal(path);
    ASSERT_TRUE(report.replaced);
    // Nothing could be carried over, and that is still a success: the file is kept as a copy and
    // an empty journal takes its place.
    EXPECT_EQ(report.saved, 0);
    EXPECT_EQ(readBytes(report.copyPath), QByteArray(8192, 'x'));
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->insert(SampleRecord(1)), InsertOutcome::Inserted);
}

#ifndef _WIN32 // ownership, links and permissions as POSIX has them
// What stands in the journal's place that is not this user's own file.
struct RefusalCase {
    const char* name;
    // Puts something in the journal's place at path; elsewhere is a sound journal outside that
    // folder, there to be linked to or copied.
    std::function<void(const QString& path, const QString& elsewhere)> make;
};

// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of the
// type. Without it a failure would show the parameter as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

struct NotOwnJournal : LocalJournalTest, ::testing::WithParamInterface<RefusalCase> {};

TEST_P(NotOwnJournal, IsRefusedWithAMessageAndNeverWrittenThrough) {
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.sqlite"));
    fillJournal(elsewhere, 3);
    GetParam().make(path, elsewhere);
    // Both snapshots are taken after the case is set up, so what the case itself put there is not
    // counted as a change.
    const QByteArray target = readBytes(elsewhere);
    const QStringList filesBefore = filesIn(folder);

    Journal journal;
    Journal::Config config;
    config.localPath = path;
    const QString notice = journal.open(config);
    EXPECT_TRUE(notice.contains(path)) << notice.toStdString();
    // Unlike a damaged file, this one is not replaced by a new journal, so there is no local store
    // and the record has to wait in memory.
    EXPECT_FALSE(journal.local());
    EXPECT_EQ(journal.record(SampleRecord(1)).place, Journal::Place::Memory);
    EXPECT_EQ(journal.unwrittenCount(), 1);
    EXPECT_EQ(filesIn(folder), filesBefore) << "nothing moved aside or made beside it";
    // A write through the symbolic link would show here, as the link leads to this file.
    EXPECT_EQ(readBytes(elsewhere), target);
}

INSTANTIATE_TEST_SUITE_P(
    LocalJournal, NotOwnJournal,
    ::testing::Values(
        RefusalCase{"SymbolicLink",
                    [](const QString& path, const QString& elsewhere) {
                        ASSERT_TRUE(QFile::link(elsewhere, path));
                    }},
        RefusalCase{"FolderInItsPlace",
                    [](const QString& path, const QString&) { ASSERT_TRUE(QDir().mkpath(path)); }},
        RefusalCase{"SomeoneElsesFile",
                    [](const QString& path, const QString& elsewhere) {
                        if (::geteuid() != 0)
                            GTEST_SKIP() << "only root can give a file away";
                        ASSERT_TRUE(QFile::copy(elsewhere, path));
                        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// A journal this user may not open, made unreadable in the ways a school computer does it.
struct LockedOutCase {
    const char* name;
    // Gets both paths because a case takes rights away from either the folder or the file.
    std::function<void(const QString& folder, const QString& path)> lockOut;
};

void PrintTo(const LockedOutCase& c, std::ostream* os) {
    *os << c.name;
}

struct LockedOutJournal : LocalJournalTest, ::testing::WithParamInterface<LockedOutCase> {};

TEST_P(LockedOutJournal, IsSaidToBeUnopenableAndLeftExactlyAsItWas) {
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    fillJournal(path, 5);
    // Leaves the journal alone in its folder. A database in WAL mode needs these two files, so the
    // open has to make them, which is what a read-only folder prevents.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    // Root passes every permission check: the journal is opened as "nobody", who owns it.
    if (::geteuid() == 0) {
        // The folders are handed over too: the user has to be the owner of everything on the way,
        // so that the rights taken away next are the one reason for the failure.
        for (const QString& p : {dir.path(), folder, path})
            ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 65534, 65534), 0);
    }
    GetParam().lockOut(folder, path);
    const QByteArray before = readBytes(path);
    const QStringList filesBefore = filesIn(folder);

    // The outcome comes back as a number, so the lambda reports through its return value: 100 is
    // opened but not writable, 101 opened and written, 102 refused with the wrong message, and
    // anything else is the LocalFault. The three codes must not coincide with a LocalFault value.
    const auto fault = test::RunUnprivileged([this] {
        JournalError error;
        LocalFault found = LocalFault::None;
        auto store = JournalStore::OpenLocal(path, &error, &found);
        if (store)
            return store->insert(SampleRecord(1)) == InsertOutcome::Failed ? 100 : 101;
        // The message names the file and says it cannot be opened, not that it is damaged.
        if (!error.message.contains(path) || !error.message.contains(QStringLiteral("не откры")))
            return 102;
        return static_cast<int>(found);
    });
    ASSERT_TRUE(fault) << "could not run as an unprivileged user";
    EXPECT_EQ(*fault, static_cast<int>(LocalFault::CannotOpen));
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(filesIn(folder), filesBefore);
}

INSTANTIATE_TEST_SUITE_P(
    LocalJournal, LockedOutJournal,
    ::testing::Values(LockedOutCase{"FileWithoutPermissions",
                                    [](const QString&, const QString& path) {
                                        ASSERT_TRUE(QFile(path).setPermissions({}));
                                    }},
                      LockedOutCase{"ReadOnlyFile",
                                    [](const QString&, const QString& path) {
                                        // The journal can be read but not written. That has to
                                        // count as a failure to open, since a store that opened
                                        // would then fail at each insert.
                                        ASSERT_TRUE(QFile(path).setPermissions(QFile::ReadOwner |
                                                                               QFile::ReadGroup));
                                    }},
                      LockedOutCase{"ReadOnlyFolder",
                                    [](const QString& folder, const QString&) {
                                        // The file itself stays writable. Without the folder's
                                        // write permission SQLite cannot make its log beside the
                                        // journal; the execute permission is left so that the file
                                        // can still be reached.
                                        ASSERT_TRUE(QFile(folder).setPermissions(QFile::ReadOwner |
                                                                                 QFile::ExeOwner));
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

TEST_F(LocalJournalTest, TheOutboxHoldsWhatIsStillToBeSent) {
    auto store = open();
    ASSERT_TRUE(store);
    const JournalRecord first = SampleRecord(1), second = SampleRecord(2), local = SampleRecord(3);
    // The later run goes in first, so the order checked below comes from the finish times and not
    // from the order of insertion.
    ASSERT_EQ(store->insert(second, true), InsertOutcome::Inserted);
    ASSERT_EQ(store->insert(first, true), InsertOutcome::Inserted);
    ASSERT_EQ(store->insert(local, false), InsertOutcome::Inserted);
    EXPECT_EQ(store->outboxCount(), 2);
    EXPECT_EQ(*store->outbox(), (std::vector<QUuid>{first.id, second.id})) << "oldest first";
    ASSERT_TRUE(store->dropFromOutbox(first.id));
    EXPECT_EQ(*store->outbox(), std::vector<QUuid>{second.id});
    EXPECT_EQ(store->list()->size(), 3u) << "sent records stay in the local journal";
    // Removing a record also takes its outbox entry, or the sender would be left with an id that
    // has no record behind it.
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
    // Checks what the test takes for granted about the samples: 0 and 6 are runs of one version
    // and 1 is of another. If the samples change, it fails here and not in the query.
    ASSERT_EQ(first.testSha256, second.testSha256);
    ASSERT_NE(first.testSha256, other.testSha256);
    for (const JournalRecord& r : {first, second, other})
        ASSERT_EQ(store->insert(r), InsertOutcome::Inserted) << store->lastError().toStdString();

    auto runs = store->versionAnswers(first.testSha256);
    ASSERT_TRUE(runs) << store->lastError().toStdString();
    ASSERT_EQ(runs->size(), 2u);
    // The order of the runs is not part of what is promised, so they are put in a known order
    // before being compared.
    if ((*runs)[0].id != first.id)
        std::swap((*runs)[0], (*runs)[1]);
    EXPECT_EQ((*runs)[0].id, first.id);
    EXPECT_EQ((*runs)[0].answers, first.answers);
    EXPECT_EQ((*runs)[1].id, second.id);
    EXPECT_EQ((*runs)[1].answers, second.answers);
    // A version without runs gives an empty list, not the empty optional that stands for a failed
    // query.
    EXPECT_TRUE(store->versionAnswers(QString(64, QLatin1Char('0')))->empty());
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
    // The end has to be in the rows of the list as well, not just in the details.
    EXPECT_EQ(rows->front().end, RunEnd::TimeUp);
}

TEST_F(LocalJournalTest, ARunInProgressIsKeptReplacedAndEndsWithItsRecord) {
    auto store = open();
    ASSERT_TRUE(store);
    JournalRecord run = examRecord(1);
    run.end = RunEnd::Interrupted;
    // Kept first with one answer and 1500 ms, then with all three and 4200 ms. The second call has
    // the same id and has to replace the first, which is why two runs and not three are expected
    // below.
    run.answers.resize(1);
    ASSERT_TRUE(store->keepOpenRun(run, 1500));
    run.answers = examRecord(1).answers;
    ASSERT_TRUE(store->keepOpenRun(run, 4200));
    JournalRecord other = examRecord(2);
    ASSERT_TRUE(store->keepOpenRun(other, 10));

    auto kept = store->openRuns();
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 2u);
    // Looked up by id, so the test does not depend on the order in which runs are listed.
    const auto mine = std::find_if(kept->begin(), kept->end(),
                                   [&](const OpenRun& o) { return o.record.id == run.id; });
    ASSERT_NE(mine, kept->end());
    EXPECT_EQ(mine->record, run);
    EXPECT_EQ(mine->usedMs, 4200);
    EXPECT_TRUE(store->list()->empty()) << "a run in progress is no record yet";

    // Its record takes it away in the same transaction; the other is given up.
    run.end = RunEnd::Finished;
    ASSERT_EQ(store->insert(run), InsertOutcome::Inserted);
    // Giving a run up makes no record of it, so the list below holds just the finished one.
    ASSERT_TRUE(store->dropOpenRun(other.id));
    EXPECT_TRUE(store->openRuns()->empty());
    EXPECT_EQ(store->list()->size(), 1u);
}

// The facade as the main window uses it.
struct JournalFacadeTest : LocalJournalTest {
    // A member of the derived fixture, so it is destroyed before the temporary folder in the base
    // and closes its file while the folder is still there.
    Journal journal;
    // The settings of a program keeping its journal in this test's file.
    Journal::Config localConfig() const {
        Journal::Config config;
        config.localPath = path;
        return config;
    }
    QString openJournal() { return journal.open(localConfig()); }
    // The number of records in the journal, or -1 if there is no local store or it cannot be
    // listed, so that a failure is not taken for an empty journal.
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
    // The settings name no server, so the record is not queued for one.
    EXPECT_EQ(journal.local()->outboxCount(), 0);
}

TEST_F(JournalFacadeTest, AFullDiskKeepsRecordsInMemoryUntilTheyCanBeWritten) {
    ASSERT_EQ(openJournal(), QString());
    ASSERT_EQ(journal.record(SampleRecord(0)).place, Journal::Place::Journal);
    RawSqlite raw(path);
    const int pages = raw.value(QStringLiteral("PRAGMA page_count")).toInt();
    // Allows the database no more pages than it has now, which acts like a full disk for anything
    // that needs a new page.
    journal.local()->limitPagesForTest(pages);

    // With 400 answers each, the records cannot fit into the free space of the pages already
    // there; a small one might, and the write would succeed.
    const JournalRecord first = SampleRecord(1, 400), second = SampleRecord(2, 400);
    const auto outcome = journal.record(first);
    EXPECT_EQ(outcome.place, Journal::Place::Memory);
    EXPECT_TRUE(outcome.line.startsWith(QStringLiteral("Результат пока не записан в журнал")))
        << outcome.line.toStdString();
    EXPECT_EQ(journal.record(second).place, Journal::Place::Memory);
    EXPECT_EQ(journal.unwrittenCount(), 2);
    EXPECT_FALSE(journal.flushMemory());
    // The failed attempts have left nothing half-written: just the record from before the limit is
    // there.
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
    // The first open failed, so flushMemory() has to make the folder and open the journal itself
    // before it can write the waiting record.
    EXPECT_TRUE(journal.flushMemory());
    EXPECT_EQ(stored(), 1);
}

TEST_F(JournalFacadeTest, ANonDatabaseInItsPlaceIsCopiedAsideAndTheNoticeSaysWhere) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    const QString notice = openJournal();
    EXPECT_TRUE(notice.contains(path)) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral(".damaged-"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("перенесено записей: 0"))) << notice.toStdString();
    EXPECT_FALSE(journal.noticeDetails().isEmpty()) << "SQLite's own words, for «Подробнее»";
    // The new journal is in use at once, so this record does not have to wait in memory.
    EXPECT_EQ(journal.record(SampleRecord(1)).place, Journal::Place::Journal);
}

TEST_F(JournalFacadeTest, ARunLeftByACrashIsOfferedOnceAndNotWhileItsProgramRuns) {
    EXPECT_EQ(openJournal(), QString());
    JournalRecord run = examRecord(7);
    run.end = RunEnd::Interrupted;
    {
        // Stands for another running copy of the program on the same file; the end of the block
        // destroys it, as if that program had gone.
        Journal running;
        EXPECT_EQ(running.open(localConfig()), QString());
        ASSERT_TRUE(running.keepOpenRun(run, 3000));
        EXPECT_FALSE(journal.leftOverRun()) << "the program that keeps it is still running";
    }
    // Its program gone without a record, as after a crash.
    const auto left = journal.leftOverRun();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->record, run);
    EXPECT_EQ(left->usedMs, 3000);
    // The first call claims the run, so asking again does not offer it a second time.
    EXPECT_FALSE(journal.leftOverRun()) << "offered once";
    // The record has the run's id, and storing it takes the open run away, as the next line
    // checks.
    EXPECT_EQ(journal.record(left->record).place, Journal::Place::Journal);
    EXPECT_TRUE(journal.local()->openRuns()->empty());
    EXPECT_EQ(journal.local()->details(run.id)->end, RunEnd::Interrupted);
}

// A server run that asked for its mark is no run to go on with, but what it was stays until the
// mark's record, which may come in at a later start, takes its place.
TEST_F(JournalFacadeTest, AServerRunKeptForItsMarkIsNotOfferedAndGoesWithTheMarksRecord) {
    EXPECT_EQ(openJournal(), QString());
    JournalRecord run = examRecord(8);
    run.end = RunEnd::Interrupted;
    {
        Journal asking;
        EXPECT_EQ(asking.open(localConfig()), QString());
        // The third argument is the server's test number, read back below as serverTest;
        // keepForMark() then sets markAsked, which keeps the run from being offered.
        ASSERT_TRUE(asking.keepOpenRun(run, 2000, 5));
        ASSERT_TRUE(asking.keepForMark(run, 5));
    }
    EXPECT_FALSE(journal.leftOverRun());
    const auto kept = journal.local()->openRuns();
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ(kept->front().record, run);
    EXPECT_EQ(kept->front().serverTest, 5);
    EXPECT_TRUE(kept->front().markAsked);
    run.end = RunEnd::Finished;
    // The mark's record comes without answers. It takes the kept run's place by its id, not by
    // having the same contents.
    run.answers.clear();
    EXPECT_EQ(journal.record(run, false).place, Journal::Place::Journal);
    EXPECT_TRUE(journal.local()->openRuns()->empty());
    EXPECT_EQ(stored(), 1);
}

TEST_F(JournalFacadeTest, AnotherProgramsWriteLockNeverHoldsUpARecord) {
    ASSERT_EQ(openJournal(), QString());
    RawSqlite other(path);
    // Takes the write lock at once, without waiting for a first write, and holds it until the
    // COMMIT below.
    ASSERT_TRUE(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    const auto outcome = journal.record(SampleRecord(1));
    EXPECT_EQ(outcome.place, Journal::Place::Memory);
    EXPECT_TRUE(outcome.line.contains(QStringLiteral("занят другой программой")))
        << outcome.line.toStdString();
    ASSERT_TRUE(other.exec(QStringLiteral("COMMIT")));
    // Written by the retry, without another record to push it.
    EXPECT_TRUE(test::WaitUntil([this] { return journal.unwrittenCount() == 0; }, 10000));
    EXPECT_EQ(stored(), 1);
}

TEST_F(JournalFacadeTest, DamageFoundByTheBackgroundCheckIsSalvagedAndTold) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const std::vector<JournalRecord> records = fillJournal(path, 300);
    damagePageHolding(path, QStringLiteral("Иванов «200»; \"Ваня\"2.0"));
    QString told;
    // Connected before the journal is opened, because the check starts with the opening and its
    // notice could otherwise be missed.
    QObject::connect(&journal, &Journal::notice,
                     [&told](const QString& text, const QString&) { told = text; });
    // The header is sound: opening says nothing, and the check (due: never done) follows.
    EXPECT_EQ(openJournal(), QString());
    ASSERT_TRUE(test::WaitUntil([&told] { return !told.isEmpty(); }, 20000));
    EXPECT_TRUE(told.contains(QStringLiteral("перенесено записей: "))) << told.toStdString();
    // Counted through the facade's own store, so it also shows that the facade has moved over to
    // the new journal after the salvage.
    const int saved = stored();
    EXPECT_GE(saved, 280);
    EXPECT_LT(saved, 300);
    EXPECT_TRUE(told.contains(QString::number(saved))) << told.toStdString();
    // Sample 1000 lies outside the 0 to 299 already used, so it is a new record and raises the
    // count by one.
    EXPECT_EQ(journal.record(SampleRecord(1000)).place, Journal::Place::Journal);
    EXPECT_EQ(stored(), saved + 1);
}

TEST_F(JournalFacadeTest, AHealthyJournalIsCheckedInTheBackgroundAndLeftAsItWas) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    fillJournal(path, 50);
    const QByteArray before = readBytes(path);
    std::optional<IntegrityVerdict> verdict;
    QObject::connect(&journal, &Journal::integrityChecked,
                     [&verdict](IntegrityVerdict v) { verdict = v; });
    EXPECT_EQ(openJournal(), QString());
    ASSERT_TRUE(test::WaitUntil([&verdict] { return verdict.has_value(); }, 20000));
    EXPECT_EQ(*verdict, IntegrityVerdict::Healthy);
    // Compared while the journal is still open: neither the opening nor the check may write to the
    // main file of a healthy journal.
    EXPECT_EQ(readBytes(path), before);
    EXPECT_TRUE(
        filesIn(QFileInfo(path).absolutePath()).filter(QStringLiteral(".damaged")).isEmpty());
}

} // namespace
} // namespace examora
