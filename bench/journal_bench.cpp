// The journal window's model over 100,000 records: opening (read the file, fill the model) and
// filtering; the one short transaction that keeps a finished run; and a room of 30 pupils taking
// a test held by the class server, against bare libpq round trips on the same server.
#include "classroomserver.h"
#include "journal.h"
#include "journalmodel.h"
#include "journalstore.h"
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
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <thread>

namespace {

using namespace examora;

constexpr int kRecords = 100000;

JournalRecord sampleRecord(int n) {
    JournalRecord r;
    r.id = NewRecordId();
    r.startedUtc = QDateTime(QDate(2026, 9, 1), QTime(8, 0), Qt::UTC).addSecs(qint64{n} * 37);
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

// A journal file of kRecords records (without their answers, which the table never reads),
// written in one transaction so that making it takes seconds, not minutes.
class BigJournal {
  public:
    static BigJournal& Get() {
        static BigJournal journal;
        return journal;
    }
    QString path() const { return m_dir.filePath(QStringLiteral("big.sqlite")); }

  private:
    BigJournal() {
        QString error;
        { auto store = JournalStore::OpenLocal(path(), &error); }
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path());
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("BEGIN"));
        q.prepare(QStringLiteral(
            "INSERT INTO results (id, started_utc, started_offset, finished_utc, finished_offset,"
            " test_file_name, test_path, test_sha256, question_count, correct_count, mark,"
            " max_mark, login, computer, pupil_name, program_version, wrong_list)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int n = 0; n < kRecords; ++n) {
            const JournalRecord r = sampleRecord(n);
            const QVariantList values = {r.id.toString(QUuid::WithoutBraces),
                                         r.startedUtc.toString(Qt::ISODateWithMs),
                                         r.startedOffset,
                                         r.finishedUtc.toString(Qt::ISODateWithMs),
                                         r.finishedOffset,
                                         r.testFileName,
                                         r.testPath,
                                         r.testSha256,
                                         r.questionCount,
                                         r.correctCount,
                                         r.mark,
                                         r.maxMark,
                                         r.login,
                                         r.computer,
                                         r.pupilName,
                                         r.programVersion,
                                         r.wrongList};
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values[i]);
            q.exec();
        }
        QSqlQuery(db).exec(QStringLiteral("COMMIT"));
        q.finish();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    }
    QTemporaryDir m_dir;
};

// The program's start: the file opened, checked and migrated, then read as the window does.
void openJournalFileAndModel(benchmark::State& state) {
    const QString path = BigJournal::Get().path();
    for (auto _ : state) {
        QString error;
        auto store = JournalStore::OpenLocal(path, &error);
        auto rows = store->list();
        JournalModel model;
        model.setRecords(std::move(*rows));
        benchmark::DoNotOptimize(model.rowCount());
        if (model.rowCount() != kRecords)
            state.SkipWithError("records missing");
    }
}
BENCHMARK(openJournalFileAndModel)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opening the journal window: the program's open journal read into the window's model.
void openJournalWindowModel(benchmark::State& state) {
    QString error;
    auto store = JournalStore::OpenLocal(BigJournal::Get().path(), &error);
    for (auto _ : state) {
        auto rows = store->list();
        JournalModel model;
        model.setRecords(std::move(*rows));
        if (model.rowCount() != kRecords)
            state.SkipWithError("records missing");
    }
}
BENCHMARK(openJournalWindowModel)->Unit(benchmark::kMillisecond)->Iterations(5);

// arg: 0 by test, 1 by part of a name, 2 by a week, 3 all three.
void filterJournalWindowModel(benchmark::State& state) {
    static JournalModel* model = [] {
        QString error;
        auto store = JournalStore::OpenLocal(BigJournal::Get().path(), &error);
        auto* m = new JournalModel;
        m->setRecords(std::move(*store->list()));
        return m;
    }();
    JournalFilter filter;
    const int kind = static_cast<int>(state.range(0));
    if (kind == 0 || kind == 3)
        filter.testFileName = QStringLiteral("тест 7.exm");
    if (kind == 1 || kind == 3)
        filter.nameText = QStringLiteral("номер12");
    if (kind == 2 || kind == 3) {
        filter.from = QDate(2026, 9, 10);
        filter.to = QDate(2026, 9, 17);
    }
    for (auto _ : state) {
        model->setFilter(filter);
        model->setFilter({});
        benchmark::DoNotOptimize(model->rowCount());
    }
}
BENCHMARK(filterJournalWindowModel)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One finished run with its 20 answers, in its own transaction, as the main window writes it.
void writeOneRecordToSqlite(benchmark::State& state) {
    QTemporaryDir dir;
    QString error;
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
                q == kQuestions ? journal.queueCall(QString::fromLatin1(kFinishFunction), {id}) : 0;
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
    if (args.size() == 8 && args[1] == QLatin1String("--room-pupil"))
        return roomPupil(args.mid(2));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
