#include "journal.h"
#include "journalstore.h"
#include "pgserver.h"
#include "sampledata.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>

namespace examora {
namespace {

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
    QTemporaryDir dir;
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
        QString why;
        auto store = JournalStore::OpenServer(server.settings(database, user), &why);
        if (error)
            *error = why;
        return store;
    }
    int count(const QString& sql) {
        QString out;
        if (!server.sql(database, sql, &out))
            return -1;
        return out.trimmed().toInt();
    }
    Journal::Config pupilConfig(const QString& name = QStringLiteral("local.sqlite")) {
        Journal::Config c;
        c.localPath = dir.filePath(name);
        c.useServer = true;
        c.server = server.settings(database, pupil);
        return c;
    }
};

// Runs the event loop until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

TEST_F(ServerTest, TheScriptAndTheProgramMakeTheSameSchema) {
    const QString own = server.createDatabase();
    {
        QString error;
        auto store = JournalStore::OpenServer(server.settings(own, PgServer::Admin()), &error);
        ASSERT_TRUE(store) << error.toStdString();
    }
    const QString columns = QStringLiteral(
        "SELECT table_name, column_name, data_type, is_nullable FROM information_schema.columns "
        "WHERE table_schema = 'public' ORDER BY 1, 2");
    const QString indexes = QStringLiteral(
        "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'public' ORDER BY 1");
    const QString version = QStringLiteral("SELECT version FROM examora_schema");
    for (const QString& query : {columns, indexes, version}) {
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
        QString error;
        auto local = JournalStore::OpenLocal(pupilConfig().localPath, &error);
        ASSERT_TRUE(local) << error.toStdString();
        ASSERT_EQ(local->insert(record, true), InsertOutcome::Inserted);
    }
    Journal journal;
    ASSERT_EQ(journal.open(pupilConfig()), QString());
    ASSERT_TRUE(journal.waitForDelivery(30000)) << journal.serverError().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM results")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM answers")), 5);
}

TEST_F(ServerTest, PupilsMayOnlyAddTeachersMayReadAndDelete) {
    const JournalRecord record = SampleRecord(1);
    auto asPupil = connect(pupil);
    ASSERT_TRUE(asPupil);
    ASSERT_EQ(asPupil->insert(record), InsertOutcome::Inserted);

    EXPECT_FALSE(asPupil->list());
    EXPECT_TRUE(asPupil->lastError().contains(QLatin1String("permission denied")))
        << asPupil->lastError().toStdString();
    EXPECT_FALSE(asPupil->details(record.id));
    EXPECT_FALSE(asPupil->versionAnswers(record.testSha256));
    EXPECT_FALSE(asPupil->remove({record.id}));
    EXPECT_TRUE(asPupil->lastError().contains(QLatin1String("permission denied")));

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
        ASSERT_TRUE(waitFor([&] { return !journal.serverError().isEmpty(); }, 20000));
        EXPECT_TRUE(journal.serverError().contains(QStringLiteral("не принял вход")));
        EXPECT_EQ(journal.local()->outboxCount(), 1);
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
    ASSERT_TRUE(waitFor([&] { return !journal.serverError().isEmpty(); }, 20000));
    EXPECT_TRUE(journal.serverError().contains(QStringLiteral("более новой версией")));
    EXPECT_EQ(journal.local()->outboxCount(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM results")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT max(version) FROM examora_schema")), 9);
}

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
        EXPECT_EQ(journal.local()->outboxCount(), 5);
        ASSERT_TRUE(waitFor([&] { return !journal.serverError().isEmpty(); }, 20000));
        EXPECT_TRUE(journal.serverError().contains(QStringLiteral("Нет связи")) ||
                    journal.serverError().contains(QStringLiteral("не принял запись")))
            << journal.serverError().toStdString();
        EXPECT_EQ(journal.local()->outboxCount(), 5);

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

} // namespace
} // namespace examora
