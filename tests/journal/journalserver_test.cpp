// SPDX-License-Identifier: GPL-3.0-or-later
#include "guiwatchdog.h"
#include "journal.h"
#include "journalmodel.h"
#include "journalstore.h"
#include "journalthread.h"
#include "pagingcheck.h"
#include "pgserver.h"
#include "sampledata.h"
#ifndef _WIN32
#include "silentserver.h"
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>

namespace examora {
namespace {

using test::kNoticeableMs;
using test::PgServer;
using test::SampleRecord;

QString randomPassword() {
    QString p;
    for (int i = 0; i < 24; ++i)
        p += QLatin1Char(static_cast<char>('a' + QRandomGenerator::global()->bounded(26)));
    return p;
}

// A fresh database made by the shipped script, a pupil and a teacher login with passwords
// that only the test's own password file knows.
struct ServerTest : ::testing::Test {
    PgServer& server = PgServer::Shared();
    QTemporaryDir dir{test::MemoryFolderTemplate()};
    QString database;
    QString pupil, teacher;

    void SetUp() override {
        ASSERT_TRUE(server.ensureStarted()) << server.error().toStdString();
        database = server.createDatabase();
        ASSERT_FALSE(database.isEmpty()) << server.error().toStdString();
        ASSERT_TRUE(
            server.psql(database, {QStringLiteral("-f"), QStringLiteral(EXAMORA_JOURNAL_SQL)}))
            << server.error().toStdString();
        pupil = database + QStringLiteral("_pupil");
        teacher = database + QStringLiteral("_teacher");
        const QString pupilPassword = randomPassword(), teacherPassword = randomPassword();
        ASSERT_TRUE(
            server.sql(database, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE "
                                                "examora_pupils; CREATE ROLE %3 LOGIN PASSWORD "
                                                "'%4' IN ROLE examora_teachers")
                                     .arg(pupil, pupilPassword, teacher, teacherPassword)))
            << server.error().toStdString();
        writePasswords({{pupil, pupilPassword}, {teacher, teacherPassword}});
    }

    void writePasswords(const std::vector<std::pair<QString, QString>>& entries) {
        const QString file = dir.filePath(QStringLiteral("pgpass"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const auto& [user, password] : entries)
            f.write(QStringLiteral("127.0.0.1:%1:*:%2:%3\n")
                        .arg(server.port())
                        .arg(user, password)
                        .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        qputenv("PGPASSFILE", QFile::encodeName(file));
    }

    std::unique_ptr<JournalStore> connect(const QString& user, QString* error = nullptr) {
        JournalError why;
        auto store = JournalStore::OpenServer(server.settings(database, user), &why);
        if (error)
            *error = why.message + QStringLiteral(" | ") + why.details;
        return store;
    }
    int count(const QString& sql) {
        QString out;
        if (!server.sql(database, sql, &out))
            return -1;
        return out.trimmed().toInt();
    }
    // Records and calls in the local outbox; -1 while the journal has no local connection, so
    // that a test fails on it rather than crashing.
    static int outboxOf(Journal& journal) {
        return journal.local() ? journal.local()->outboxCount() : -1;
    }
    Journal::Config pupilConfig(const QString& name = QStringLiteral("local.sqlite")) {
        Journal::Config c;
        c.localPath = dir.filePath(name);
        c.useServer = true;
        c.server = server.settings(database, pupil);
        return c;
    }
};

TEST_F(ServerTest, TheScriptAndTheProgramMakeTheSameSchema) {
    const QString own = server.createDatabase();
    {
        JournalError error;
        auto store = JournalStore::OpenServer(server.settings(own, PgServer::Admin()), &error);
        ASSERT_TRUE(store) << error.message.toStdString();
    }
    const QString columns = QStringLiteral(
        "SELECT table_name, column_name, data_type, is_nullable FROM information_schema.columns "
        "WHERE table_schema IN ('public', 'examora_key') ORDER BY 1, 2");
    const QString indexes = QStringLiteral(
        "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'public' ORDER BY 1");
    const QString version = QStringLiteral("SELECT version FROM examora_schema");
    // The published tests' functions, who owns them and who may call them or read what.
    const QString functions = QStringLiteral(
        "SELECT pg_get_functiondef(p.oid), p.proowner::regrole, p.proacl FROM pg_proc p JOIN "
        "pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname IN ('public', 'examora', "
        "'examora_key') ORDER BY 1");
    const QString grants = QStringLiteral(
        "SELECT table_schema, table_name, grantee, privilege_type FROM "
        "information_schema.table_privileges WHERE grantee LIKE 'examora%' ORDER BY 1, 2, 3, 4");
    const QString views = QStringLiteral(
        "SELECT viewname, definition FROM pg_views WHERE schemaname = 'public' ORDER BY 1");
    for (const QString& query : {columns, indexes, version, functions, grants, views}) {
        QString fromScript, fromProgram;
        ASSERT_TRUE(server.sql(database, query, &fromScript));
        ASSERT_TRUE(server.sql(own, query, &fromProgram));
        EXPECT_FALSE(fromScript.trimmed().isEmpty());
        EXPECT_EQ(fromScript.toStdString(), fromProgram.toStdString());
    }
    // The script may run again, and over a journal the program made, changing no data.
    for (const QString& db : {database, own}) {
        ASSERT_TRUE(server.psql(db, {QStringLiteral("-f"), QStringLiteral(EXAMORA_JOURNAL_SQL)}))
            << server.error().toStdString();
        QString rows;
        ASSERT_TRUE(server.sql(
            db, QStringLiteral("SELECT count(*), max(version) FROM examora_schema"), &rows));
        EXPECT_EQ(rows.trimmed(), QStringLiteral("1|%1").arg(kJournalSchemaVersion));
    }
}

// A run in exam mode reaches the server with how it ended, its rules and where each answer was
// shown, so that the class's figures count the test file's questions and answers.
TEST_F(ServerTest, AnExamRecordReachesTheServerWhole) {
    QString error;
    auto store = connect(pupil, &error);
    ASSERT_TRUE(store) << error.toStdString();
    JournalRecord record = SampleRecord(6, 2);
    record.end = RunEnd::Stopped;
    record.examSettings = QStringLiteral("ShuffleQuestions=1\r\nShuffleAnswers=1\r\n");
    record.orderSeed = QStringLiteral("0123456789abcdef");
    record.answers[0].shownNumber = 2;
    record.answers[0].shownButton = 3;
    record.answers[1].shownNumber = 1;
    record.answers[1].shownButton = 1;
    ASSERT_EQ(store->insert(record), InsertOutcome::Inserted) << store->lastError().toStdString();
    auto reader = connect(teacher, &error);
    ASSERT_TRUE(reader) << error.toStdString();
    EXPECT_EQ(*reader->details(record.id), record);
    EXPECT_EQ(reader->list()->front().end, RunEnd::Stopped);
}

// A pupil's run goes to the server through the journal with a password (SCRAM) and comes back
// in the journal window's table as the teacher reads it.
TEST_F(ServerTest, ARunSentWithAPasswordComesBackInTheJournalWindowsTable) {
    JournalRecord record = SampleRecord(4);
    record.pupilName = QStringLiteral("Ёлкина Алёна");
    {
        // Queued as a run that ended while the server was away.
        JournalError error;
        auto local = JournalStore::OpenLocal(pupilConfig().localPath, &error);
        ASSERT_TRUE(local) << error.message.toStdString();
        ASSERT_EQ(local->insert(record, true), InsertOutcome::Inserted);
    }
    {
        Journal journal;
        ASSERT_EQ(journal.open(pupilConfig()), QString());
        ASSERT_TRUE(journal.waitForDelivery(30000)) << journal.serverError().toStdString();
    }
    QString error;
    auto reader = connect(teacher, &error);
    ASSERT_TRUE(reader) << error.toStdString();
    const auto rows = reader->page({}, std::nullopt, 50);
    ASSERT_TRUE(rows) << reader->lastFailure().details.toStdString();
    JournalModel model;
    model.restart(1);
    model.append(1, *rows, 50);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.recordAt(0).id, record.id);
    EXPECT_EQ(model.data(model.index(0, JournalModel::PupilColumn)).toString(), record.pupilName);
    EXPECT_EQ(model.data(model.index(0, JournalModel::TestColumn)).toString(), record.testFileName);
    EXPECT_TRUE(model.atEnd());
}

// A school's server offers TLS: the journal's connection takes it, on every system.
TEST_F(ServerTest, TheConnectionToAServerThatOffersTlsIsEncrypted) {
    QString error;
    auto reader = connect(teacher, &error);
    ASSERT_TRUE(reader) << error.toStdString();
    ASSERT_TRUE(reader->list());
    const QString sessions =
        QStringLiteral("SELECT count(*) FROM pg_stat_ssl s JOIN pg_stat_activity a USING (pid) "
                       "WHERE a.usename = '%1' AND s.ssl = %2");
    EXPECT_EQ(count(sessions.arg(teacher, QStringLiteral("true"))), 1);
    EXPECT_EQ(count(sessions.arg(teacher, QStringLiteral("false"))), 0);
}

TEST_F(ServerTest, ARecordSentTwiceIsStoredOnce) {
    QString error;
    auto store = connect(pupil, &error);
    ASSERT_TRUE(store) << error.toStdString();
    const JournalRecord record = SampleRecord(5);
    ASSERT_EQ(store->insert(record), InsertOutcome::Inserted) << store->lastError().toStdString();
    EXPECT_EQ(store->insert(record), InsertOutcome::AlreadyStored)
        << store->lastError().toStdString();

    auto reader = connect(teacher, &error);
    ASSERT_TRUE(reader) << error.toStdString();
    const auto rows = reader->list();
    ASSERT_TRUE(rows) << reader->lastError().toStdString();
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(*reader->details(record.id), record);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM answers")), 5);
}

// The program may end after the server committed a record but before the outbox forgot it.
TEST_F(ServerTest, ARecordTheServerAlreadyHasLeavesTheOutboxAndIsNotDoubled) {
    const JournalRecord record = SampleRecord(3);
    {
        auto direct = connect(pupil);
        ASSERT_TRUE(direct);
        ASSERT_EQ(direct->insert(record), InsertOutcome::Inserted);
    }
    {
        JournalError error;
        auto local = JournalStore::OpenLocal(pupilConfig().localPath, &error);
        ASSERT_TRUE(local) << error.message.toStdString();
        ASSERT_EQ(local->insert(record, true), InsertOutcome::Inserted);
    }
    Journal journal;
    ASSERT_EQ(journal.open(pupilConfig()), QString());
    ASSERT_TRUE(journal.waitForDelivery(30000)) << journal.serverError().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM results")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM answers")), 5);
}

// The journal window's reading on the server: its filters in the server's SQL, its pages in
// the shown order, one after another without a gap.
TEST_F(ServerTest, TheWindowReadsTheServerInFilteredPages) {
    std::vector<JournalRecord> records;
    {
        auto asPupil = connect(pupil);
        ASSERT_TRUE(asPupil);
        for (int n = 0; n < 30; ++n) {
            records.push_back(SampleRecord(n / 2)); // two at each finish time
            records.back().pupilName = n % 3 ? QStringLiteral("Ёлкина Алёна %1").arg(n)
                                             : QStringLiteral("Гөлназ %1").arg(n);
            ASSERT_EQ(asPupil->insert(records.back()), InsertOutcome::Inserted)
                << asPupil->lastFailure().details.toStdString();
        }
    }
    auto reader = connect(teacher);
    ASSERT_TRUE(reader);
    std::vector<QUuid> paged;
    std::optional<JournalPageKey> after;
    for (;;) {
        const auto page = reader->page({}, after, 7);
        ASSERT_TRUE(page) << reader->lastFailure().details.toStdString();
        for (const JournalRecord& r : *page)
            paged.push_back(r.id);
        if (page->size() < 7)
            break;
        after = JournalPageKey{page->back().finishedUtc,
                               page->back().id.toString(QUuid::WithoutBraces)};
    }
    const auto all = reader->list();
    ASSERT_TRUE(all);
    ASSERT_EQ(paged.size(), 30u);
    for (std::size_t i = 0; i < paged.size(); ++i)
        EXPECT_EQ(paged[i], (*all)[i].id);
    EXPECT_GE((*all)[0].finishedUtc, (*all)[29].finishedUtc) << "newest first";

    JournalFilter byName;
    byName.nameText = QStringLiteral("ЕЛКИНА АЛЕНА");
    EXPECT_EQ(reader->count(byName), 20);
    byName.nameText = QStringLiteral("гӨлназ");
    EXPECT_EQ(reader->count(byName), 10);
    // SampleRecord(n) finishes on 1 December at 08:05 UTC plus n minutes: the pupil's 1st.
    JournalFilter byDay;
    byDay.from = byDay.to = QDate(2026, 12, 1);
    EXPECT_EQ(reader->count(byDay), 30) << reader->lastFailure().details.toStdString();
    byDay.from = byDay.to = QDate(2026, 12, 2);
    EXPECT_EQ(reader->count(byDay), 0);
    JournalFilter byTest;
    byTest.testFileName = records[0].testFileName;
    const auto ofTest = reader->page(byTest, std::nullopt, 100);
    ASSERT_TRUE(ofTest);
    for (const JournalRecord& r : *ofTest)
        EXPECT_EQ(r.testFileName, byTest.testFileName);
    EXPECT_FALSE(ofTest->empty());
}

// The server lists the texts in the Russian order too, in pages on the order's own index.
TEST_F(ServerTest, TheServerListsNamesComputersAndTestsAsARussianReaderExpects) {
    const QStringList& names = test::NamesInRussianOrder();
    {
        auto asPupil = connect(pupil);
        ASSERT_TRUE(asPupil);
        for (qsizetype i = names.size(); i-- > 0;) {
            JournalRecord r = SampleRecord(static_cast<int>(i));
            r.pupilName = r.computer = r.testFileName = names[i];
            ASSERT_EQ(asPupil->insert(r), InsertOutcome::Inserted)
                << asPupil->lastFailure().details.toStdString();
        }
    }
    auto reader = connect(teacher);
    ASSERT_TRUE(reader);
    test::ExpectListedInTheGivenOrder(*reader, names);
    // With the table too small for an index to pay, the planner is told to use one: the
    // order's own is there for it, in the collation the query names.
    QSqlQuery explain(reader->database());
    ASSERT_TRUE(explain.exec(QStringLiteral("SET enable_seqscan = off")));
    ASSERT_TRUE(explain.exec(QStringLiteral("SET enable_sort = off")));
    ASSERT_TRUE(explain.exec(QStringLiteral("EXPLAIN SELECT id FROM results ORDER BY computer "
                                            "COLLATE public.examora_ru, id LIMIT 3")))
        << explain.lastError().text().toStdString();
    QString plan;
    while (explain.next())
        plan += explain.value(0).toString() + QLatin1Char('\n');
    EXPECT_TRUE(plan.contains(QStringLiteral("results_by_computer"))) << plan.toStdString();
}

TEST_F(ServerTest, PupilsMayOnlyAddTeachersMayReadAndDelete) {
    const JournalRecord record = SampleRecord(1);
    auto asPupil = connect(pupil);
    ASSERT_TRUE(asPupil);
    ASSERT_EQ(asPupil->insert(record), InsertOutcome::Inserted);

    // Said in Russian, with the server's own words kept for "Подробнее".
    EXPECT_FALSE(asPupil->list());
    EXPECT_TRUE(asPupil->lastError().contains(QStringLiteral("не разрешено")))
        << asPupil->lastError().toStdString();
    EXPECT_TRUE(asPupil->lastFailure().details.contains(QLatin1String("permission denied")))
        << asPupil->lastFailure().details.toStdString();
    EXPECT_FALSE(asPupil->details(record.id));
    EXPECT_FALSE(asPupil->versionAnswers(record.testSha256));
    EXPECT_FALSE(asPupil->remove({record.id}));
    EXPECT_TRUE(asPupil->lastFailure().details.contains(QLatin1String("permission denied")));

    // Changing a stored result is refused to both.
    for (const QString& user : {pupil, teacher}) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), user);
        {
            const ServerSettings s = server.settings(database, user);
            db.setHostName(s.host);
            db.setPort(s.port);
            db.setDatabaseName(s.database);
            db.setUserName(s.user);
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery q(db);
            EXPECT_FALSE(q.exec(QStringLiteral("UPDATE results SET mark = 20")))
                << user.toStdString();
            EXPECT_TRUE(q.lastError().databaseText().contains(QLatin1String("permission denied")));
            EXPECT_FALSE(q.exec(QStringLiteral("UPDATE answers SET is_right = true")));
            db.close();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(user);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT mark FROM results")), record.mark);

    auto asTeacher = connect(teacher);
    ASSERT_TRUE(asTeacher);
    ASSERT_EQ(asTeacher->list()->size(), 1u);
    ASSERT_EQ(asTeacher->versionAnswers(record.testSha256)->size(), 1u);
    EXPECT_TRUE(asTeacher->remove({record.id})) << asTeacher->lastError().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM results")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM answers")), 0);
}

TEST_F(ServerTest, ARefusedLoginIsSaidInPlainWordsAndTheRecordWaits) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> passwords;
    };
    const Case cases[] = {{"no password known", {}},
                          {"wrong password", {{pupil, QStringLiteral("wrong")}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writePasswords(c.passwords);
        QString error;
        EXPECT_FALSE(connect(pupil, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("не принял вход пользователя «%1»").arg(pupil)))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("~/.pgpass"))) << error.toStdString();

        Journal journal;
        ASSERT_EQ(journal.open(pupilConfig(QString::fromUtf8(c.name) + ".sqlite")), QString());
        EXPECT_EQ(journal.record(SampleRecord(1)).place, Journal::Place::Outbox);
        ASSERT_TRUE(test::WaitUntil([&] { return !journal.serverError().isEmpty(); }, 20000));
        EXPECT_TRUE(journal.serverError().contains(QStringLiteral("не принял вход")));
        EXPECT_EQ(outboxOf(journal), 1);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM results")), 0);
}

TEST_F(ServerTest, ANewerSchemaOnTheServerIsRefusedAndTheOutboxKept) {
    ASSERT_TRUE(server.sql(database, QStringLiteral("UPDATE examora_schema SET version = 9")));
    QString error;
    EXPECT_FALSE(connect(pupil, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("более новой версией"))) << error.toStdString();

    Journal journal;
    ASSERT_EQ(journal.open(pupilConfig()), QString());
    journal.record(SampleRecord(1));
    ASSERT_TRUE(test::WaitUntil([&] { return !journal.serverError().isEmpty(); }, 20000));
    EXPECT_TRUE(journal.serverError().contains(QStringLiteral("более новой версией")));
    EXPECT_EQ(outboxOf(journal), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM results")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT max(version) FROM examora_schema")), 9);
}

qint64 msTaken(const std::function<void()>& step) {
    QElapsedTimer clock;
    clock.start();
    step();
    return clock.elapsed();
}

TEST_F(ServerTest, ATableLockedOnTheServerHoldsUpNoWindowAndEachRecordArrivesOnce) {
    // A second session holds the results table, as a long report or a careless admin would.
    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("lock"));
    {
        const ServerSettings s = server.settings(database, PgServer::Admin());
        admin.setHostName(s.host);
        admin.setPort(s.port);
        admin.setDatabaseName(s.database);
        admin.setUserName(s.user);
        ASSERT_TRUE(admin.open()) << admin.lastError().text().toStdString();
        QSqlQuery lock(admin);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(lock.exec(QStringLiteral("LOCK TABLE results IN ACCESS EXCLUSIVE MODE")));
    }
    auto journal = std::make_unique<Journal>();
    ASSERT_EQ(journal->open(pupilConfig()), QString());
    // From here on the server is locked and the window must not notice (making the new local
    // journal's file waits for the disk, once).
    test::GuiWatchdog watchdog;
    std::vector<JournalRecord> sent;
    // One record a finished run, with the window's events in between, as in the program.
    for (int n = 0; n < 3; ++n) {
        sent.push_back(SampleRecord(n));
        EXPECT_EQ(journal->record(sent.back()).place, Journal::Place::Outbox);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(test::WaitUntil([&] { return !journal->serverError().isEmpty(); }, 20000));
    EXPECT_TRUE(journal->serverError().contains(QStringLiteral("занят и не ответил вовремя")))
        << journal->serverError().toStdString() << " | "
        << journal->serverErrorDetails().toStdString();
    QString reopened;
    EXPECT_LT(msTaken([&] { reopened = journal->open(pupilConfig()); }), kNoticeableMs);
    EXPECT_EQ(reopened, QString()) << journal->noticeDetails().toStdString();
    QCoreApplication::processEvents();
    for (int n = 3; n < 5; ++n) {
        sent.push_back(SampleRecord(n));
        const Journal::Outcome outcome = journal->record(sent.back());
        EXPECT_EQ(outcome.place, Journal::Place::Outbox)
            << outcome.line.toStdString() << " | " << outcome.details.toStdString();
        QCoreApplication::processEvents();
    }

    QElapsedTimer sinceRelease;
    {
        QSqlQuery release(admin);
        ASSERT_TRUE(release.exec(QStringLiteral("COMMIT")));
    }
    sinceRelease.start();
    ASSERT_TRUE(test::WaitUntil([&] { return outboxOf(*journal) == 0; }, 5000))
        << journal->serverError().toStdString();
    std::printf("[ lock ] outbox delivered %lld ms after the lock was released\n",
                static_cast<long long>(sinceRelease.elapsed()));
    EXPECT_LT(watchdog.longestStallMs(), kNoticeableMs);
    // The program's end, bounded on its own.
    EXPECT_LT(msTaken([&] { journal.reset(); }), kNoticeableMs);
    EXPECT_TRUE(WaitForJournalThreads(20000));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM results")), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT id) FROM results")), 5);
    admin.close();
    admin = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("lock"));
}

TEST_F(ServerTest, ThirtyPupilsFinishingTwentyRunsAtOnce) {
    constexpr int kPupils = 30, kRuns = 20;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> pupils;
    for (int p = 0; p < kPupils; ++p) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(QStringLiteral(EXAMORA_JOURNAL_PUPIL),
                       {dir.filePath(QStringLiteral("pupil%1.sqlite").arg(p)),
                        QStringLiteral("127.0.0.1"), QString::number(server.port()), database,
                        pupil, QString::number(kRuns), QString::number(p)});
        pupils.push_back(std::move(process));
    }
    for (auto& process : pupils) {
        ASSERT_TRUE(process->waitForFinished(300000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM results")), kPupils * kRuns);
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT id) FROM results")), kPupils * kRuns);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM answers")), kPupils * kRuns * 10);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM (SELECT login FROM results GROUP BY "
                                   "login HAVING count(*) = %1) AS full_pupils")
                        .arg(kRuns)),
              kPupils);
    std::printf("[ load ] %d records from %d processes in %lld ms: %.2f ms per record\n",
                kPupils * kRuns, kPupils, static_cast<long long>(elapsed),
                double(elapsed) / (kPupils * kRuns));
}

// Linux only: these restart the server (under Wine it is pgserver-wine's) or keep a silent one
// (POSIX sockets).
#ifndef _WIN32
TEST_F(ServerTest, TheServerStoppedMidRunLosesAndDoublesNothing) {
    std::vector<JournalRecord> sent;
    {
        Journal journal;
        ASSERT_EQ(journal.open(pupilConfig()), QString());
        for (int n = 0; n < 5; ++n) {
            sent.push_back(SampleRecord(n));
            const auto outcome = journal.record(sent.back());
            EXPECT_EQ(outcome.place, Journal::Place::Outbox);
            EXPECT_EQ(outcome.line, QStringLiteral("Результат сохранён на этом компьютере и будет "
                                                   "передан на сервер"));
        }
        ASSERT_TRUE(journal.waitForDelivery(30000)) << journal.serverError().toStdString();
        ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM results")), 5);

        ASSERT_TRUE(server.stop()) << server.error().toStdString();
        for (int n = 5; n < 10; ++n) {
            sent.push_back(SampleRecord(n));
            EXPECT_EQ(journal.record(sent.back()).place, Journal::Place::Outbox);
        }
        // Each record is safe on this computer as soon as record() returns.
        EXPECT_EQ(outboxOf(journal), 5);
        ASSERT_TRUE(test::WaitUntil([&] { return !journal.serverError().isEmpty(); }, 20000));
        EXPECT_TRUE(journal.serverError().contains(QStringLiteral("Нет связи")) ||
                    journal.serverError().contains(QStringLiteral("не принял запись")))
            << journal.serverError().toStdString();
        EXPECT_EQ(outboxOf(journal), 5);

        // Back again while this program still runs: its next pass delivers.
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        journal.sendNow();
        ASSERT_TRUE(journal.waitForDelivery(60000)) << journal.serverError().toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM results")), 10);

        // Away again, and the program ends with records unsent.
        ASSERT_TRUE(server.stop());
        for (int n = 10; n < 13; ++n) {
            sent.push_back(SampleRecord(n));
            journal.record(sent.back());
        }
    }
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    // A real next start is a new process: the ended one's threads are gone by then.
    ASSERT_TRUE(WaitForJournalThreads(20000));
    Journal nextStart;
    ASSERT_EQ(nextStart.open(pupilConfig()), QString());
    ASSERT_TRUE(nextStart.waitForDelivery(60000)) << nextStart.serverError().toStdString();

    auto reader = connect(teacher);
    ASSERT_TRUE(reader);
    const auto rows = reader->list();
    ASSERT_TRUE(rows);
    std::set<QUuid> ids;
    for (const JournalRecord& r : *rows)
        ids.insert(r.id);
    EXPECT_EQ(rows->size(), sent.size());
    EXPECT_EQ(ids.size(), sent.size());
    for (const JournalRecord& r : sent)
        EXPECT_EQ(*reader->details(r.id), r);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM answers")), 5 * int(sent.size()));
}

TEST_F(ServerTest, AServerThatTakesTheConnectionAndNeverAnswersHoldsUpNoWindow) {
    test::SilentServer silent;
    ASSERT_NE(silent.port(), 0);
    Journal::Config config = pupilConfig();
    config.server.port = silent.port();
    test::GuiWatchdog watchdog;
    auto journal = std::make_unique<Journal>();
    ASSERT_EQ(journal->open(config), QString());
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(journal->record(SampleRecord(n)).place, Journal::Place::Outbox);
        QCoreApplication::processEvents();
    }
    // The sender is in the middle of its connection now; the window does not wait for it.
    EXPECT_LT(msTaken([&] { journal->open(config); }), kNoticeableMs);
    ASSERT_TRUE(test::WaitUntil([&] { return !journal->serverError().isEmpty(); }, 20000));
    EXPECT_TRUE(journal->serverError().startsWith(QStringLiteral("Нет связи с сервером журнала")))
        << journal->serverError().toStdString();
    EXPECT_FALSE(journal->serverErrorDetails().isEmpty());
    journal->sendNow();
    EXPECT_LT(msTaken([&] { journal.reset(); }), kNoticeableMs);
    // The program's end: the connecting thread, asked to stop, stops while the server is still
    // silent; the program would leave it behind after a short wait anyway.
    EXPECT_LT(msTaken([] { EXPECT_TRUE(WaitForJournalThreads(1000)); }), kNoticeableMs * 2);
    EXPECT_LT(watchdog.longestStallMs(), kNoticeableMs);
    silent.close();
    JournalError error;
    auto local = JournalStore::OpenLocal(config.localPath, &error);
    ASSERT_TRUE(local) << error.message.toStdString();
    EXPECT_EQ(local->outboxCount(), 5) << "unsent records wait in the outbox";
}

TEST_F(ServerTest, AServerRestartedMidClassGetsEveryRecordOnceWithinSeconds) {
    constexpr int kPupils = 30;
    std::vector<std::unique_ptr<Journal>> room;
    for (int p = 0; p < kPupils; ++p) {
        room.push_back(std::make_unique<Journal>());
        ASSERT_EQ(room.back()->open(pupilConfig(QStringLiteral("pc%1.sqlite").arg(p))), QString());
    }
    test::GuiWatchdog watchdog;
    auto allSent = [&room] {
        for (const auto& journal : room)
            if (outboxOf(*journal) != 0)
                return false;
        return true;
    };
    int made = 0;
    // Thirty computers in one process: each pupil's record is one step of this thread, with
    // the events between them, as each pupil's own window would have them.
    auto everyoneFinishes = [&] {
        for (const auto& journal : room) {
            EXPECT_EQ(journal->record(SampleRecord(made++)).place, Journal::Place::Outbox);
            QCoreApplication::processEvents();
        }
    };
    everyoneFinishes();
    ASSERT_TRUE(test::WaitUntil(allSent, 30000));

    watchdog.pause();
    ASSERT_TRUE(server.stop()) << server.error().toStdString();
    watchdog.resume();
    everyoneFinishes();
    // Long enough for the pause between tries to reach its longest.
    ASSERT_TRUE(test::WaitUntil(
        [&room] {
            for (const auto& journal : room)
                if (journal->serverError().isEmpty())
                    return false;
            return true;
        },
        20000));
    test::WaitUntil([] { return false; }, 6000);
    everyoneFinishes();

    watchdog.pause();
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    watchdog.resume();
    QElapsedTimer sinceBack;
    sinceBack.start();
    EXPECT_TRUE(test::WaitUntil(allSent, 5000)) << "not all delivered within 5 s";
    std::printf("[ restart ] %d pupils' outboxes delivered %lld ms after the server was back\n",
                kPupils, static_cast<long long>(sinceBack.elapsed()));
    ASSERT_TRUE(test::WaitUntil(allSent, 30000));
    EXPECT_LT(watchdog.longestStallMs(), kNoticeableMs);
    // Each pupil's program ends on its own: every journal's close is bounded, not the class's,
    // and the watchdog, which would add a close to the events after it, has had its say.
    watchdog.pause();
    while (!room.empty()) {
        EXPECT_LT(msTaken([&room] { room.pop_back(); }), kNoticeableMs);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM results")), made);
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT id) FROM results")), made);
}

#endif

} // namespace
} // namespace examora
