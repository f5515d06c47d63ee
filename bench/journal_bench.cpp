// The journal window over 1,000,000 records, read in pages as the window reads it, beside the
// same queries through SQLite's C API; and the one short transaction that keeps a finished run.
#include "journalmodel.h"
#include "journalstore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <string>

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
            sqlite3_step(insert);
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
