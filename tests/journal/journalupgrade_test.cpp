// SPDX-License-Identifier: GPL-3.0-or-later
// A journal of an older schema, large enough that its upgrade takes seconds, opened as the main
// window opens it.
#include "guiwatchdog.h"
#include "journal.h"
#include "journalreader.h"
#include "journalstore.h"
#include "journalthread.h"
#include "rawsqlite.h"
#include "sampledata.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace examora {
namespace {

using test::kNoticeableMs;
using test::RawSqlite;
using test::SampleRecord;

// Where step 6 of the schema rebuilds three indexes in the Russian order: about 1.8 s for these
// records here, well over what the window may be held up.
constexpr int kOldVersion = kRussianOrderSchemaVersion - 1;
// expectWholeAt() expects this many rows by default, so a test that adds records passes its own
// total.
constexpr int kRecords = 150000;
// Only the point at which the tests give up waiting, not a measure of how fast an upgrade should
// be.
constexpr int kUpgradeDeadlineMs = 120000;

// GoogleTest builds the fixture anew for each test, so every test upgrades a file of its own in
// its own temporary folder.
struct UpgradeTest : ::testing::Test {
    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it.
    QString path = dir.filePath(QStringLiteral("journal.sqlite"));

    void SetUp() override {
        // Compared with an empty string so that the reason shows in the failure. A fatal failure
        // here also keeps the test's body from running without its journal.
        ASSERT_EQ(test::MakeLargeOlderJournal(path, kRecords, kOldVersion), QString());
    }
    // Each call gives equal settings, which is what makes a second open() one of the same file.
    Journal::Config config() const {
        Journal::Config c;
        c.localPath = path;
        return c;
    }
    // The file is whole and at one version or the other, every record in it, and its text
    // indexes are those of that version.
    void expectWholeAt(std::initializer_list<int> versions, int records = kRecords) {
        const IntegrityReport check = JournalStore::CheckLocalIntegrity(path);
        EXPECT_EQ(check.verdict, IntegrityVerdict::Healthy) << check.details.toStdString();
        RawSqlite look(path, RawSqlite::Access::ReadOnly);
        // A query that fails reads as version 0.
        const int version = look.value(QStringLiteral("PRAGMA user_version")).toInt();
        EXPECT_NE(std::find(versions.begin(), versions.end(), version), versions.end())
            << "at version " << version;
        // NOT INDEXED makes SQLite count the table's own rows; left to choose, it may count the
        // entries of an index instead.
        EXPECT_EQ(look.value(QStringLiteral("SELECT count(*) FROM results NOT INDEXED")).toInt(),
                  records);
        // The collation expected follows from the version found in the file: below
        // kRussianOrderSchemaVersion the indexes must still be the NOCASE ones, from it on the
        // Russian ones. A version that moved without its indexes, or the reverse, fails.
        const QLatin1String collation(version >= kRussianOrderSchemaVersion
                                          ? ShownTextOrder(Dialect::Sqlite)
                                          : " COLLATE NOCASE");
        for (const QString& index : look.textIndexes())
            EXPECT_TRUE(index.contains(collation)) << index.toStdString();
    }
};

// Follows one upgrade from the window's thread: open, calls made meanwhile, the wait, then the
// file afterwards. No event loop runs before WaitUntil(), so the checks in between hold however
// fast the upgrade is.
TEST_F(UpgradeTest, RunsBesideTheWindowWhileARecordMadeMeanwhileWaitsAndLandsOnce) {
    // A run the older program left when it crashed.
    JournalRecord leftOver = SampleRecord(7);
    // Set before the run is kept, since the run found later is compared whole with this record.
    leftOver.end = RunEnd::Interrupted;
    {
        JournalError error;
        // AsFound leaves the file at kOldVersion; upgraded here, it would leave nothing for open()
        // to do below. The block closes this connection before the Journal opens the file.
        auto older =
            JournalStore::OpenLocal(path, &error, nullptr, kWorkerBusyMs, LocalSchema::AsFound);
        ASSERT_TRUE(older) << error.message.toStdString();
        ASSERT_TRUE(older->keepOpenRun(leftOver, 2500));
    }

    // Made before open(), so that a stall inside open() itself counts too.
    test::GuiWatchdog watchdog;
    QElapsedTimer upgradeTime;
    upgradeTime.start();
    Journal journal;
    bool finished = false;
    QObject::connect(&journal, &Journal::upgradeFinished, [&finished] { finished = true; });
    EXPECT_EQ(journal.open(config()), QString()) << "an upgrade is nothing to tell the user";
    // Its end comes through this thread's event loop, which has not run yet.
    ASSERT_TRUE(journal.upgrading());

    // What the window does meanwhile gets its answer at once and waits for nothing.
    const JournalRecord made = SampleRecord(1);
    // Held in memory for now; after the wait the file is searched for this id, which must be there
    // exactly once.
    const Journal::Outcome outcome = journal.record(made);
    EXPECT_EQ(outcome.place, Journal::Place::Memory);
    EXPECT_TRUE(outcome.line.contains(QStringLiteral("журнал обновляется")))
        << outcome.line.toStdString();
    EXPECT_FALSE(journal.leftOverRun()) << "looked for once the upgrade is done";
    // What needs the local store is refused instead of held back: false here, 0 from queueCall()
    // and null from local(). Callers have to expect that as long as upgrading() is true.
    EXPECT_FALSE(journal.keepOpenRun(SampleRecord(2), 100));
    EXPECT_EQ(journal.queueCall(QStringLiteral("examora.answer"), {1, 2}), 0);
    EXPECT_EQ(journal.local(), nullptr);
    // The journal window meanwhile: the records as they were, through the older indexes.
    {
        JournalError error;
        auto reading = JournalReader::Local(path, LocalSchema::AsFound)(&error);
        ASSERT_TRUE(reading) << error.message.toStdString();
        // Neither the record waiting in memory nor the run kept open is among these.
        EXPECT_EQ(reading->count({}), kRecords);
        // Pupil is a text key, the kind whose order the upgrade changes.
        const auto page = reading->page({}, std::nullopt, 200, {JournalSortKey::Pupil, false});
        ASSERT_TRUE(page) << reading->lastFailure().details.toStdString();
        EXPECT_EQ(page->size(), 200u);
    }

    // The end of the upgrade is taken in during this wait, and only then does the journal have its
    // store.
    ASSERT_TRUE(test::WaitUntil([&finished] { return finished; }, kUpgradeDeadlineMs));
    std::printf("[ upgrade ] %d records from version %d in %lld ms, the window's longest stall "
                "%lld ms\n",
                kRecords, kOldVersion, static_cast<long long>(upgradeTime.elapsed()),
                static_cast<long long>(watchdog.longestStallMs()));
    // The upgrade's own time depends on the machine and is only printed; the window's stall is
    // what has a limit.
    EXPECT_LT(watchdog.longestStallMs(), kNoticeableMs);
    EXPECT_FALSE(journal.upgrading());
    EXPECT_EQ(journal.unwrittenCount(), 0) << "written at the upgrade's end, with no retry";
    ASSERT_NE(journal.local(), nullptr);
    EXPECT_EQ(*journal.local()->details(made.id), made);
    const auto left = journal.leftOverRun();
    ASSERT_TRUE(left) << "the run left over is found now";
    EXPECT_EQ(left->record, leftOver);
    EXPECT_EQ(journal.record(SampleRecord(3)).place, Journal::Place::Journal);

    RawSqlite look(path, RawSqlite::Access::ReadOnly);
    EXPECT_EQ(look.value(QStringLiteral("PRAGMA user_version")).toInt(), kJournalSchemaVersion);
    EXPECT_EQ(look.value(QStringLiteral("SELECT count(*) FROM results WHERE id = '%1'")
                             .arg(made.id.toString(QUuid::WithoutBraces)))
                  .toInt(),
              1);
    // The two are made and SampleRecord(3), so 150002 rows. SampleRecord(2) was refused, and the
    // left-over run is kept apart from the results.
    EXPECT_EQ(look.value(QStringLiteral("SELECT count(*) FROM results NOT INDEXED")).toInt(),
              kRecords + 2);
    for (const QString& index : look.textIndexes())
        EXPECT_TRUE(index.contains(QLatin1String(ShownTextOrder(Dialect::Sqlite))))
            << index.toStdString();
}

// A second open() must neither drop the upgrade nor lose what is recorded after it: the file ends
// with 150000 + 1 rows.
TEST_F(UpgradeTest, OpeningTheSameFileAgainMeanwhileLeavesTheUpgradeGoing) {
    Journal journal;
    bool finished = false;
    QObject::connect(&journal, &Journal::upgradeFinished, [&finished] { finished = true; });
    ASSERT_EQ(journal.open(config()), QString());
    ASSERT_TRUE(journal.upgrading());
    // The settings' OK meanwhile.
    EXPECT_EQ(journal.open(config()), QString());
    EXPECT_TRUE(journal.upgrading());
    EXPECT_EQ(journal.record(SampleRecord(1)).place, Journal::Place::Memory);
    ASSERT_TRUE(test::WaitUntil([&finished] { return finished; }, kUpgradeDeadlineMs));
    EXPECT_EQ(journal.unwrittenCount(), 0);
    expectWholeAt({kJournalSchemaVersion}, kRecords + 1);
}

#ifdef EXAMORA_JOURNAL_UPGRADER
// How the program ends while its journal is being upgraded.
struct EndCase {
    // Becomes part of the test's name, so only letters, digits and underscores will do.
    const char* name;
    bool killed; // as by a power cut or the task manager, else as Examora's main() ends
};

// GoogleTest finds this by the parameter's namespace; without it a failure would show the struct's
// bytes.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

struct ProgramEndDuringUpgrade : UpgradeTest, ::testing::WithParamInterface<EndCase> {};

// The upgrade runs in a process of its own, which can end or be killed without taking the test
// along.
TEST_P(ProgramEndDuringUpgrade, LeavesTheJournalWholeAtTheOldOrTheNewVersion) {
    QProcess program;
    program.start(QStringLiteral(EXAMORA_JOURNAL_UPGRADER),
                  {path, GetParam().killed ? QStringLiteral("wait") : QStringLiteral("end")});
    ASSERT_TRUE(program.waitForStarted(20000));
    QByteArray said;
    const QDeadlineTimer deadline(kUpgradeDeadlineMs);
    // The output is gathered in pieces because the word may arrive split. A helper that exits
    // early ends the loop at once, and its exit code is then shown.
    while (!said.contains("upgrading\n") && program.state() == QProcess::Running &&
           !deadline.hasExpired()) {
        program.waitForReadyRead(100);
        said += program.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("upgrading\n")) << "exit code " << program.exitCode();
    if (GetParam().killed)
        program.kill();
    ASSERT_TRUE(program.waitForFinished(20000));
    // The line with the time is printed after "upgrading", so it may still be unread here.
    said += program.readAllStandardOutput();
    std::printf("[ end ] %sversion %d\n", said.constData(),
                RawSqlite(path, RawSqlite::Access::ReadOnly)
                    .value(QStringLiteral("PRAGMA user_version"))
                    .toInt());
    if (!GetParam().killed) {
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        const qsizetype at = said.indexOf("ended in ");
        ASSERT_GE(at, 0) << said.constData();
        // Skips the 9 characters of "ended in " and takes what stands before the next space:
        // "ended in 203 ms" gives 203.
        EXPECT_LT(said.mid(at + 9).split(' ').front().toInt(), kNoticeableMs)
            << "the program's end gives journal threads 200 ms";
    }
    // Which of the two it is depends on how far the upgrade got before the end; no other version
    // is accepted.
    expectWholeAt({kOldVersion, kJournalSchemaVersion});

    // The next start upgrades it.
    Journal journal;
    ASSERT_EQ(journal.open(config()), QString());
    // Waits for the store and not for upgradeFinished, since the file may already be at the new
    // version with nothing left to upgrade.
    ASSERT_TRUE(
        test::WaitUntil([&journal] { return journal.local() != nullptr; }, kUpgradeDeadlineMs));
    expectWholeAt({kJournalSchemaVersion});
}

INSTANTIATE_TEST_SUITE_P(Upgrade, ProgramEndDuringUpgrade,
                         ::testing::Values(EndCase{"EndedAsTheProgramEnds", false},
                                           EndCase{"Killed", true}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

} // namespace
} // namespace examora
