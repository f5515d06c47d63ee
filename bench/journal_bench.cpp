// The journal window's model over 100,000 records: opening (read the file, fill the model) and
// filtering; and the one short transaction that keeps a finished run.
#include "journalmodel.h"
#include "journalstore.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <memory>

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
        JournalError error;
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
        JournalError error;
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
    JournalError error;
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
        JournalError error;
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
