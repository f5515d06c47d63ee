// SPDX-License-Identifier: GPL-3.0-or-later
// The journal window over 1,000,000 records, read in pages as the window reads it, beside the
// same queries through SQLite's C API; the same on a PostgreSQL server beside bare libpq; the one
// short transaction that keeps a finished run; and a room of 30 pupils taking a test held by the
// class server, against bare libpq round trips on the same server.
#include "classroomserver.h"
#include "journal.h"
#include "journalmodel.h"
#include "journalstore.h"
#include "journalthread.h"
#include "pgserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <thread>

namespace {

using namespace examora;

constexpr int kRecords = 1000000;
constexpr int kPage = 200;

JournalRecord sampleRecord(int n) {
    JournalRecord r;
    r.id = NewRecordId();
    r.startedUtc = QDateTime(QDate(2020, 9, 1), QTime(8, 0), Qt::UTC).addSecs(qint64{n} * 97);
    r.finishedUtc = r.startedUtc.addSecs(900);
    r.startedOffset = r.finishedOffset = 3 * 3600;
    r.testFileName = QStringLiteral("тест %1.exm").arg(n % 40);
    r.testPath = QStringLiteral("/home/класс/тесты/") + r.testFileName;
    r.testSha256 = QString(64, QLatin1Char('f'));
    r.questionCount = 20;
    r.correctCount = n % 21;
    r.mark = r.correctCount;
    r.login = QStringLiteral("pupil%1").arg(n % 300);
    r.computer = QStringLiteral("класс-%1").arg(n % 25);
    r.pupilName = QStringLiteral("Ученик Номер%1").arg(n % 1000);
    r.programVersion = QStringLiteral("2.0");
    r.wrongList = QStringLiteral("3. Вопрос — (2) ОТВЕТ\r\n");
    for (int q = 1; q <= r.questionCount; ++q)
        r.answers.push_back({q, 1 + (q + n) % 4, (q + n) % 3 != 0});
    return r;
}

// A journal of a whole school: the program makes the file and its schema, SQLite's C API fills
// it with kRecords records (without their answers, which the table never reads) in one
// transaction, so that making it takes seconds.
class BigJournal {
  public:
    static BigJournal& Get() {
        static BigJournal journal;
        return journal;
    }
    QString path() const { return m_dir.filePath(QStringLiteral("big.sqlite")); }
    std::string nativePath() const { return QFile::encodeName(path()).toStdString(); }

  private:
    BigJournal() {
        {
            JournalError error;
            auto store = JournalStore::OpenLocal(path(), &error);
        }
        sqlite3* db = nullptr;
        sqlite3_open(nativePath().c_str(), &db);
        // The texts' indexes are in the window's order, which each connection must know.
        sqlite3_create_collation_v2(
            db, "examora_ru", SQLITE_UTF16, nullptr,
            [](void*, int lengthA, const void* a, int lengthB, const void* b) {
                return CompareShownText(QStringView(static_cast<const char16_t*>(a), lengthA / 2),
                                        QStringView(static_cast<const char16_t*>(b), lengthB / 2));
            },
            nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(
            db,
            "INSERT INTO results (id, started_utc, started_offset, finished_utc, finished_offset,"
            " test_file_name, test_path, test_sha256, question_count, correct_count, mark,"
            " max_mark, login, computer, pupil_name, program_version, wrong_list)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            -1, &insert, nullptr);
        auto text = [insert](int at, const QString& s) {
            sqlite3_bind_text16(insert, at, s.utf16(), static_cast<int>(s.size() * 2),
                                SQLITE_TRANSIENT);
        };
        for (int n = 0; n < kRecords; ++n) {
            const JournalRecord r = sampleRecord(n);
            text(1, r.id.toString(QUuid::WithoutBraces));
            text(2, r.startedUtc.toString(Qt::ISODateWithMs));
            sqlite3_bind_int(insert, 3, r.startedOffset);
            text(4, r.finishedUtc.toString(Qt::ISODateWithMs));
            sqlite3_bind_int(insert, 5, r.finishedOffset);
            text(6, r.testFileName);
            text(7, r.testPath);
            text(8, r.testSha256);
            sqlite3_bind_int(insert, 9, r.questionCount);
            sqlite3_bind_int(insert, 10, r.correctCount);
            sqlite3_bind_int(insert, 11, r.mark);
            sqlite3_bind_int(insert, 12, r.maxMark);
            text(13, r.login);
            text(14, r.computer);
            text(15, r.pupilName);
            text(16, r.programVersion);
            text(17, r.wrongList);
            if (sqlite3_step(insert) != SQLITE_DONE) {
                std::fprintf(stderr, "the big journal is not written: %s\n", sqlite3_errmsg(db));
                std::exit(1);
            }
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    QTemporaryDir m_dir;
};

std::unique_ptr<JournalStore> openBig() {
    JournalError error;
    return JournalStore::OpenLocal(BigJournal::Get().path(), &error);
}

// The key of the row in the middle of the journal, for a page read deep into it.
JournalPageKey middleKey(JournalStore& store) {
    JournalFilter all;
    std::optional<JournalPageKey> after;
    const auto rows = store.page(all, after, kRecords / 2);
    return {rows->back().finishedUtc, rows->back().id.toString(QUuid::WithoutBraces)};
}

// A click on a column's header over a million records: a connection of its own, the first
// page in that order, into the model; then the page half a million rows into that order.
// args: the key (JournalSortKey), 1 for descending.
void windowSortedOnAMillionRecords(benchmark::State& state) {
    BigJournal::Get();
    const JournalOrder order{static_cast<JournalSortKey>(state.range(0)), state.range(1) != 0};
    auto deep = openBig();
    const auto half = deep->page({}, std::nullopt, kRecords / 2, order);
    const JournalPageKey middle = PageKeyAfter(half->back(), order.key);
    const bool scrolled = state.range(2) != 0;
    for (auto _ : state) {
        auto store = scrolled ? nullptr : openBig();
        auto rows = scrolled ? deep->page({}, middle, kPage, order)
                             : store->page({}, std::nullopt, kPage, order);
        JournalModel model;
        model.restart(1);
        model.append(1, std::move(*rows), kPage);
        if (model.rowCount() != kPage)
            state.SkipWithError("rows missing");
    }
}
BENCHMARK(windowSortedOnAMillionRecords)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {0, 1}, {0, 1}})
    ->ArgNames({"key", "down", "deep"})
    ->Unit(benchmark::kMillisecond);

// Opening the journal window: a connection of its own, the first page, into the model.
void windowOpensOnAMillionRecords(benchmark::State& state) {
    BigJournal::Get();
    for (auto _ : state) {
        auto store = openBig();
        auto rows = store->page({}, std::nullopt, kPage);
        JournalModel model;
        model.restart(1);
        model.append(1, std::move(*rows), kPage);
        if (model.rowCount() != kPage)
            state.SkipWithError("rows missing");
    }
}
BENCHMARK(windowOpensOnAMillionRecords)->Unit(benchmark::kMillisecond);

// What the window reads: arg 0 the first page, 1 a page half a million rows in (scrolling),
// 2 the first page of one test, 3 the first page of a name search, 4 the count in the status.
void windowReads(benchmark::State& state) {
    auto store = openBig();
    const JournalPageKey middle = middleKey(*store);
    JournalFilter byTest, byName;
    byTest.testFileName = QStringLiteral("тест 7.exm");
    byName.nameText = QStringLiteral("НОМЕР12");
    const int kind = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (kind == 4) {
            benchmark::DoNotOptimize(store->count({}));
            continue;
        }
        const auto rows = kind == 1   ? store->page({}, middle, kPage)
                          : kind == 2 ? store->page(byTest, std::nullopt, kPage)
                          : kind == 3 ? store->page(byName, std::nullopt, kPage)
                                      : store->page({}, std::nullopt, kPage);
        if (!rows || rows->size() != kPage)
            state.SkipWithError("rows missing");
    }
}
BENCHMARK(windowReads)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The same queries through SQLite's C API, each row's columns read as text: the floor.
void sqliteCApiReads(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(BigJournal::Get().nativePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char* columns = "SELECT id, finished_utc, finished_offset, test_file_name, "
                          "question_count, correct_count, mark, max_mark, login, computer, "
                          "pupil_name FROM results";
    const std::string order = " ORDER BY finished_utc DESC, id DESC LIMIT 200";
    auto store = openBig();
    const JournalPageKey middle = middleKey(*store);
    const int kind = static_cast<int>(state.range(0));
    std::string sql = kind == 4 ? std::string("SELECT count(*) FROM results")
                      : kind == 1
                          ? columns +
                                std::string(" WHERE finished_utc <= ? AND (finished_utc < ? OR "
                                            "id < ?)") +
                                order
                      : kind == 2 ? columns + std::string(" WHERE test_file_name = ?") + order
                                  : columns + order;
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr);
    const QString time = middle.value.toDateTime().toString(Qt::ISODateWithMs);
    const QString test = QStringLiteral("тест 7.exm");
    for (auto _ : state) {
        sqlite3_reset(q);
        if (kind == 1) {
            sqlite3_bind_text16(q, 1, time.utf16(), -1, SQLITE_STATIC);
            sqlite3_bind_text16(q, 2, time.utf16(), -1, SQLITE_STATIC);
            sqlite3_bind_text16(q, 3, middle.id.utf16(), -1, SQLITE_STATIC);
        } else if (kind == 2) {
            sqlite3_bind_text16(q, 1, test.utf16(), -1, SQLITE_STATIC);
        }
        int rows = 0;
        while (sqlite3_step(q) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(q); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text16(q, c));
            ++rows;
        }
        if (rows != (kind == 4 ? 1 : kPage))
            state.SkipWithError("rows missing");
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
}
BENCHMARK(sqliteCApiReads)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// ---- The same school's journal on the class server ----

// The server of the journal's tests with examora-journal.sql run on a database of its own, as a
// school sets one up, and kRecords rows written by the server itself (the records of
// sampleRecord, without their answers), so that making it takes seconds.
class BigServerJournal {
  public:
    static BigServerJournal& Get() {
        static BigServerJournal journal;
        return journal;
    }
    const QString& error() const { return m_error; }
    ServerSettings settings() const {
        return test::PgServer::Shared().settings(m_database, test::PgServer::Admin());
    }
    std::string conninfo() const {
        return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3")
            .arg(test::PgServer::Shared().port())
            .arg(m_database, test::PgServer::Admin())
            .toStdString();
    }

  private:
    BigServerJournal() {
        test::PgServer& server = test::PgServer::Shared();
        if (!server.ensureStarted()) {
            m_error = server.error();
            return;
        }
        m_database = server.createDatabase();
        const QString fill =
            QStringLiteral(
                "INSERT INTO results (id, started_utc, started_offset, finished_utc,"
                " finished_offset, test_file_name, test_path, test_sha256, question_count,"
                " correct_count, mark, max_mark, login, computer, pupil_name, program_version,"
                " wrong_list)"
                " SELECT gen_random_uuid(), t, 10800, t + interval '900 seconds', 10800,"
                " 'тест ' || n % 40 || '.exm', '/home/класс/тесты/тест ' || n % 40 || '.exm',"
                " repeat('f', 64), 20, n % 21, n % 21, 20, 'pupil' || n % 300,"
                " 'класс-' || n % 25, 'Ученик Номер' || n % 1000, '2.0',"
                " E'3. Вопрос — (2) ОТВЕТ\\r\\n'"
                " FROM (SELECT n, timestamptz '2020-09-01 08:00:00+00' + n * interval '97 seconds'"
                " AS t FROM generate_series(0, %1) AS n) AS rows")
                .arg(kRecords - 1);
        if (m_database.isEmpty() ||
            !server.psql(m_database, {QStringLiteral("-f"), QStringLiteral(EXAMORA_JOURNAL_SQL)}) ||
            !server.sql(m_database, fill) ||
            !server.sql(m_database, QStringLiteral("VACUUM ANALYZE results")))
            m_error = server.error();
    }
    QString m_database, m_error;
};

// The key of the row half a million rows into an order on the server, found there with OFFSET
// (reading that many rows into the program takes minutes) and read back as the window has it.
std::optional<JournalPageKey> serverMiddleKey(JournalStore& store, const JournalOrder& order) {
    const QString text = QLatin1String(ShownTextOrder(Dialect::Postgres));
    const QString terms[] = {
        QStringLiteral("finished_utc"),    QLatin1String(kPupilShownSql) + text,
        QStringLiteral("computer") + text, QStringLiteral("test_file_name") + text,
        QLatin1String(kRightShareSql),     QStringLiteral("mark")};
    const QString way = order.descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
    const std::string sql = QStringLiteral("SELECT id FROM results ORDER BY %1 %2, id %2 OFFSET %3 "
                                           "LIMIT 1")
                                .arg(terms[static_cast<int>(order.key)], way)
                                .arg(kRecords / 2 - 1)
                                .toStdString();
    PGconn* conn = PQconnectdb(BigServerJournal::Get().conninfo().c_str());
    PGresult* r = PQexec(conn, sql.c_str());
    const QUuid id = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                         ? QUuid::fromString(QLatin1String(PQgetvalue(r, 0, 0)))
                         : QUuid();
    PQclear(r);
    PQfinish(conn);
    const auto record = id.isNull() ? std::nullopt : store.details(id);
    if (!record)
        return std::nullopt;
    return PageKeyAfter(*record, order.key);
}

std::unique_ptr<JournalStore> openBigServer(benchmark::State& state) {
    if (!BigServerJournal::Get().error().isEmpty()) {
        state.SkipWithError(BigServerJournal::Get().error().toStdString().c_str());
        return nullptr;
    }
    JournalError error;
    auto store = JournalStore::OpenServer(BigServerJournal::Get().settings(), &error, false);
    if (!store)
        state.SkipWithError(error.message.toStdString().c_str());
    return store;
}

// Opening the journal window on the server: a connection of its own, the first page, into the
// model.
void serverWindowOpensOnAMillionRecords(benchmark::State& state) {
    if (!openBigServer(state))
        return;
    for (auto _ : state) {
        auto store = openBigServer(state);
        auto rows = store ? store->page({}, std::nullopt, kPage) : std::nullopt;
        JournalModel model;
        model.restart(1);
        if (rows)
            model.append(1, std::move(*rows), kPage);
        if (model.rowCount() != kPage) {
            state.SkipWithError("rows missing");
            break;
        }
    }
}
BENCHMARK(serverWindowOpensOnAMillionRecords)->Unit(benchmark::kMillisecond);

// What the window reads from the server, as windowReads does locally.
void serverWindowReads(benchmark::State& state) {
    auto store = openBigServer(state);
    if (!store)
        return;
    const auto middle = serverMiddleKey(*store, {});
    if (!middle) {
        state.SkipWithError("no middle row");
        return;
    }
    JournalFilter byTest, byName;
    byTest.testFileName = QStringLiteral("тест 7.exm");
    byName.nameText = QStringLiteral("НОМЕР12");
    const int kind = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (kind == 4) {
            benchmark::DoNotOptimize(store->count({}));
            continue;
        }
        const auto rows = kind == 1   ? store->page({}, *middle, kPage)
                          : kind == 2 ? store->page(byTest, std::nullopt, kPage)
                          : kind == 3 ? store->page(byName, std::nullopt, kPage)
                                      : store->page({}, std::nullopt, kPage);
        if (!rows || rows->size() != kPage) {
            state.SkipWithError("rows missing");
            break;
        }
    }
}
BENCHMARK(serverWindowReads)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A click on a column's header with the journal on the server, and the page half a million
// rows into that order. args as windowSortedOnAMillionRecords.
void serverWindowSorted(benchmark::State& state) {
    auto store = openBigServer(state);
    if (!store)
        return;
    const JournalOrder order{static_cast<JournalSortKey>(state.range(0)), state.range(1) != 0};
    const auto middle = serverMiddleKey(*store, order);
    if (!middle) {
        state.SkipWithError("no middle row");
        return;
    }
    const bool scrolled = state.range(2) != 0;
    for (auto _ : state) {
        auto rows = scrolled ? store->page({}, *middle, kPage, order)
                             : store->page({}, std::nullopt, kPage, order);
        if (!rows || rows->size() != kPage) {
            state.SkipWithError("rows missing");
            break;
        }
    }
}
BENCHMARK(serverWindowSorted)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {0, 1}, {0, 1}})
    ->ArgNames({"key", "down", "deep"})
    ->Unit(benchmark::kMillisecond);

// The same queries as sqliteCApiReads through bare libpq, each row's columns read as text.
void libpqReads(benchmark::State& state) {
    auto store = openBigServer(state);
    if (!store)
        return;
    const auto middle = serverMiddleKey(*store, {});
    if (!middle) {
        state.SkipWithError("no middle row");
        return;
    }
    PGconn* conn = PQconnectdb(BigServerJournal::Get().conninfo().c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        state.SkipWithError(PQerrorMessage(conn));
        PQfinish(conn);
        return;
    }
    const std::string columns = "SELECT id, finished_utc, finished_offset, test_file_name, "
                                "question_count, correct_count, mark, max_mark, login, computer, "
                                "pupil_name FROM results";
    const std::string order = " ORDER BY finished_utc DESC, id DESC LIMIT 200";
    const int kind = static_cast<int>(state.range(0));
    const std::string sql =
        kind == 4 ? std::string("SELECT count(*) FROM results")
        : kind == 1
            ? columns + " WHERE finished_utc <= $1 AND (finished_utc < $1 OR id < $2::uuid)" + order
        : kind == 2 ? columns + " WHERE test_file_name = $1" + order
                    : columns + order;
    const std::string time = middle->value.toDateTime().toString(Qt::ISODateWithMs).toStdString();
    const std::string id = middle->id.toStdString();
    const std::string test = "тест 7.exm";
    std::vector<const char*> values;
    if (kind == 1)
        values = {time.c_str(), id.c_str()};
    else if (kind == 2)
        values = {test.c_str()};
    for (auto _ : state) {
        PGresult* r = PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0);
        const int rows = PQntuples(r);
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < PQnfields(r); ++c)
                benchmark::DoNotOptimize(PQgetvalue(r, row, c));
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && rows == (kind == 4 ? 1 : kPage);
        PQclear(r);
        if (!ok) {
            state.SkipWithError("rows missing");
            break;
        }
    }
    PQfinish(conn);
}
BENCHMARK(libpqReads)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// One finished run with its 20 answers, in its own transaction, as the main window writes it.
void writeOneRecordToSqlite(benchmark::State& state) {
    QTemporaryDir dir;
    JournalError error;
    auto store = JournalStore::OpenLocal(dir.filePath(QStringLiteral("one.sqlite")), &error);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const JournalRecord r = sampleRecord(n++);
        state.ResumeTiming();
        if (store->insert(r) != InsertOutcome::Inserted)
            state.SkipWithError("not written");
    }
}
BENCHMARK(writeOneRecordToSqlite)->Unit(benchmark::kMicrosecond);

// ---- A room on the class server ----

constexpr int kPupils = 30;
constexpr int kQuestions = 20;
constexpr int kRoomRuns = 5; // each pupil takes the test this often: 3000 answers in all

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto at = static_cast<std::size_t>(std::lround(p * double(v.size() - 1)));
    return v[std::min(at, v.size() - 1)];
}

// The server, a published test of kQuestions questions, a pupil's login with its password in a
// password file of this run only.
class Room {
  public:
    static Room& Get() {
        static Room room;
        return room;
    }
    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    ServerSettings pupil() const { return m_server.settings(m_database, m_pupil); }
    qint64 testId() const { return m_testId; }
    std::string conninfo() const {
        return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3")
            .arg(m_server.port())
            .arg(m_database, m_pupil)
            .toStdString();
    }
    // Each answer's row as the server wrote it: run, question, microseconds since the epoch.
    bool rows(QString* out) {
        return m_server.sql(m_database,
                            QStringLiteral("SELECT run_id, question_number, (extract(epoch FROM "
                                           "answered_utc) * 1000000)::bigint FROM run_answers"),
                            out);
    }
    QString localPath(int pupil) const {
        return m_dir.filePath(QStringLiteral("pupil%1.sqlite").arg(pupil));
    }

  private:
    Room() : m_server(test::PgServer::Shared()) {
        if (!m_server.ensureStarted()) {
            m_error = m_server.error();
            return;
        }
        m_database = m_server.createDatabase();
        m_pupil = m_database + QStringLiteral("_pupil");
        const QString teacher = m_database + QStringLiteral("_teacher");
        if (m_database.isEmpty() ||
            !m_server.psql(m_database,
                           {QStringLiteral("-f"), QStringLiteral(EXAMORA_JOURNAL_SQL)}) ||
            !m_server.sql(m_database,
                          QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'bench' IN ROLE "
                                         "examora_pupils; CREATE ROLE %2 LOGIN PASSWORD 'bench' "
                                         "IN ROLE examora_teachers; CREATE TABLE bench_answers "
                                         "(run_id uuid, question_number integer, button "
                                         "integer); GRANT INSERT ON bench_answers TO %1")
                              .arg(m_pupil, teacher))) {
            m_error = m_server.error();
            return;
        }
        QFile pass(m_dir.filePath(QStringLiteral("pgpass")));
        pass.open(QIODevice::WriteOnly);
        pass.write(QStringLiteral("127.0.0.1:%1:*:*:bench\n").arg(m_server.port()).toUtf8());
        pass.close();
        pass.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        qputenv("PGPASSFILE", QFile::encodeName(pass.fileName()));

        TestToPublish test;
        test.fileName = QStringLiteral("нагрузка.exm");
        test.title = QStringLiteral("Нагрузка");
        test.sha256 = QString(64, QLatin1Char('0'));
        for (int q = 1; q <= kQuestions; ++q) {
            PublishedQuestion& question = test.questions.emplace_back();
            question.number = q;
            question.info = QStringLiteral("Вопрос %1").arg(q);
            question.question = QStringLiteral("%1. Сколько будет %1 + %1?").arg(q);
            for (int a = 0; a < 4; ++a)
                question.answers[static_cast<std::size_t>(a)] =
                    QStringLiteral("%1. %2").arg(a + 1).arg(2 * q + a);
            question.rightButtons = {1};
            question.wrongEntry = question.question + QStringLiteral("(1) %1").arg(2 * q);
        }
        auto side = ClassroomServer::Open(m_server.settings(m_database, teacher), &m_error);
        if (!side)
            return;
        if (side->publish(test) != 1) {
            m_error = side->lastError();
            return;
        }
        m_testId = side->tests()->at(0).id;
    }

    test::PgServer& m_server;
    QTemporaryDir m_dir;
    QString m_database, m_pupil, m_error;
    qint64 m_testId = 0;
};

struct RoomFigures {
    std::vector<double> answerToRow, lastAnswerToResult; // the program's way
    std::vector<double> bareInsert, bareFinish;          // libpq on the same server
    QString error;
};

bool runEventsUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// One pupil's computer, a process of its own as in a real room: each answer goes into the
// local outbox and on to the server, and the next is given once the server has the last one;
// after the last answer the request for the mark, and the mark read back from the local
// journal, where the window reads it. Prints "g RUN QUESTION MICROSECONDS" when an answer is
// given (the server's row says when it was written), "s MS" when the server's commit came
// back and "r MS" from the last answer to the mark.
int roomPupil(const QStringList& args) {
    Journal::Config config;
    config.localPath = args[0];
    config.useServer = true;
    config.server.host = QStringLiteral("127.0.0.1");
    config.server.port = args[1].toInt();
    config.server.database = args[2];
    config.server.user = args[3];
    const qint64 testId = args[4].toLongLong();
    const int pupil = args[5].toInt();
    Journal journal;
    if (const QString notice = journal.open(config); !notice.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(notice));
        return 1;
    }
    std::map<qint64, Clock::time_point> settled;

    QObject::connect(&journal, &Journal::callSettled, &journal,
                     [&settled](qint64 seq) { settled[seq] = Clock::now(); });
    QString error;
    auto starter = ClassroomServer::Open(config.server, &error);
    if (!starter) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    for (int run = 0; run < kRoomRuns; ++run) {
        const QUuid runId = QUuid::createUuid();
        const QString id = runId.toString(QUuid::WithoutBraces);
        if (!starter->startRun(runId, testId, QString(), QStringLiteral("pc%1").arg(pupil))) {
            std::fprintf(stderr, "%s\n", qPrintable(starter->lastError()));
            return 1;
        }
        for (int q = 1; q <= kQuestions; ++q) {
            const auto given = Clock::now();
            // The server stamps the row with its own clock, the same as this one on loopback.
            const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::system_clock::now().time_since_epoch());
            std::printf("g %s %d %lld\n", qPrintable(id), q, static_cast<long long>(wall.count()));
            const qint64 answer = journal.queueCall(QString::fromLatin1(kAnswerFunction),
                                                    {id, q, 1 + (pupil + q) % 4});
            const qint64 finish =
                q == kQuestions
                    ? journal.queueCall(QString::fromLatin1(kFinishFunction), {id, false})
                    : 0;
            bool marked = finish == 0;
            const bool done = runEventsUntil(
                [&] {
                    if (!marked && settled.count(finish)) {
                        const auto call = journal.local()->call(finish);
                        if (call && ParseServerResult(call->reply)) {
                            std::printf("r %.4f\n", msSince(given, Clock::now()));
                            marked = true;
                        }
                    }
                    return marked && settled.count(answer) > 0;
                },
                60000);
            if (!done) {
                std::fprintf(stderr, "not delivered: %s\n", qPrintable(journal.serverError()));
                return 1;
            }
            std::printf("s %.4f\n", msSince(given, settled[answer]));
        }
    }
    return 0;
}

void programWay(RoomFigures& f) {
    Room& room = Room::Get();
    const ServerSettings server = room.pupil();
    std::vector<std::unique_ptr<QProcess>> pupils;
    for (int p = 0; p < kPupils; ++p) {
        auto& process = pupils.emplace_back(std::make_unique<QProcess>());
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--room-pupil"), room.localPath(p),
                        QString::number(server.port), server.database, server.user,
                        QString::number(room.testId()), QString::number(p)});
    }
    std::map<QString, long long> given; // "run question" -> microseconds since the epoch
    for (auto& process : pupils) {
        if (!process->waitForFinished(600000) || process->exitCode() != 0) {
            f.error = QString::fromLocal8Bit(process->readAllStandardError());
            return;
        }
        for (const QByteArray& line : process->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 4 && parts[0] == "g")
                given[QString::fromLatin1(parts[1] + ' ' + parts[2])] = parts[3].toLongLong();
            else if (parts.size() == 2 && parts[0] == "r")
                f.lastAnswerToResult.push_back(parts[1].toDouble());
        }
    }
    QString rows;
    if (!room.rows(&rows)) {
        f.error = QStringLiteral("rows not read");
        return;
    }
    for (const QString& line : rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(QLatin1Char('|'));
        const auto at = given.find(cells.value(0) + QLatin1Char(' ') + cells.value(1));
        if (cells.size() == 3 && at != given.end())
            f.answerToRow.push_back(double(cells[2].toLongLong() - at->second) / 1000.0);
    }
    if (f.answerToRow.size() != given.size())
        f.error = QStringLiteral("%1 answers given, %2 on the server")
                      .arg(given.size())
                      .arg(f.answerToRow.size());
}

// The same room on bare libpq connections, one thread per pupil: an INSERT of the answer's
// row, and the marking function called once every answer is in.
void bareWay(RoomFigures& f) {
    const std::string conninfo = Room::Get().conninfo();
    const std::string test = std::to_string(Room::Get().testId());
    std::vector<std::vector<double>> inserts(kPupils), finishes(kPupils);
    std::vector<std::string> errors(kPupils);
    std::vector<std::thread> threads;
    threads.reserve(kPupils);
    for (int p = 0; p < kPupils; ++p) {
        threads.emplace_back([&, p] {
            PGconn* conn = PQconnectdb(conninfo.c_str());
            const bool up = PQstatus(conn) == CONNECTION_OK;
            if (!up)
                errors[p] = PQerrorMessage(conn);
            auto exec = [&](const char* sql, std::initializer_list<std::string> args) {
                std::vector<const char*> values;
                for (const std::string& a : args)
                    values.push_back(a.c_str());
                PGresult* r = PQexecParams(conn, sql, int(values.size()), nullptr, values.data(),
                                           nullptr, nullptr, 0);
                const ExecStatusType status = PQresultStatus(r);
                if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && errors[p].empty())
                    errors[p] = PQresultErrorMessage(r);
                PQclear(r);
            };
            for (int run = 0; run < kRoomRuns; ++run) {
                const std::string id =
                    QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
                if (up)
                    exec("SELECT * FROM examora.start_run($1, $2, '', 'bare')", {id, test});
                for (int q = 1; q <= kQuestions; ++q) {
                    const std::string number = std::to_string(q);
                    const std::string button = std::to_string(1 + (p + q) % 4);
                    const auto t0 = Clock::now();
                    if (up)
                        exec("INSERT INTO bench_answers VALUES ($1, $2, $3)", {id, number, button});
                    inserts[p].push_back(msSince(t0, Clock::now()));
                    // Untimed: the answer the marking needs.
                    if (up)
                        exec("SELECT examora.answer($1, $2, $3)", {id, number, button});
                }
                const auto t0 = Clock::now();
                if (up)
                    exec("SELECT * FROM examora.finish_run($1)", {id});
                finishes[p].push_back(msSince(t0, Clock::now()));
            }
            PQfinish(conn);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int p = 0; p < kPupils; ++p) {
        if (!errors[p].empty() && f.error.isEmpty())
            f.error = QString::fromStdString(errors[p]);
        f.bareInsert.insert(f.bareInsert.end(), inserts[p].begin(), inserts[p].end());
        f.bareFinish.insert(f.bareFinish.end(), finishes[p].begin(), finishes[p].end());
    }
}

const RoomFigures& roomFigures() {
    static const RoomFigures figures = [] {
        RoomFigures f;
        if (!Room::Get().ok()) {
            f.error = Room::Get().error();
            return f;
        }
        bareWay(f);
        if (f.error.isEmpty())
            programWay(f);
        return f;
    }();
    return figures;
}

void report(benchmark::State& state, const std::vector<double>& ours,
            const std::vector<double>& bare) {
    const RoomFigures& f = roomFigures();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toStdString().c_str());
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(percentile(ours, 0.99) / 1000.0);
    state.counters["p50_ms"] = percentile(ours, 0.50);
    state.counters["p99_ms"] = percentile(ours, 0.99);
    state.counters["bare_p50_ms"] = percentile(bare, 0.50);
    state.counters["bare_p99_ms"] = percentile(bare, 0.99);
    state.counters["ratio_p99"] = percentile(ours, 0.99) / std::max(percentile(bare, 0.99), 1e-6);
    state.counters["samples"] = double(ours.size());
}

// From an answer given to its row committed on the server, against a bare libpq INSERT.
void roomAnswerToRow(benchmark::State& state) {
    report(state, roomFigures().answerToRow, roomFigures().bareInsert);
}
BENCHMARK(roomAnswerToRow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// From the last answer to the mark ready for the results dialog, against a bare libpq call of
// the marking function.
void roomLastAnswerToResult(benchmark::State& state) {
    report(state, roomFigures().lastAnswerToResult, roomFigures().bareFinish);
}
BENCHMARK(roomLastAnswerToResult)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 8 && args[1] == QLatin1String("--room-pupil")) {
        const int status = roomPupil(args.mid(2));
        // As the program does at its end: no journal thread may meet the statics already gone.
        return WaitForJournalThreads(20000) ? status : 3;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
