// SPDX-License-Identifier: GPL-3.0-or-later
// What the journal window computes over 100,000 records for a teacher: sorting by a column,
// the class summary and a pupil's history, the test versions, the item analysis of one version
// (read from the file and computed), and the CSV export. Each view's goal: 200 ms.
#include "itemanalysis.h"
#include "journalmodel.h"
#include "journalstore.h"
#include "reportcsv.h"
#include "summary.h"
#include "testversion.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>

namespace {

using namespace examora;

constexpr int kRecords = 100000;
constexpr int kTests = 40; // so one version has 2,500 runs
constexpr int kQuestions = 20;
const MarkThresholds kMarks;

QString versionOf(int test) {
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::number(test), QCryptographicHash::Sha256).toHex());
}

JournalRecord sampleRecord(int n) {
    JournalRecord r;
    r.id = NewRecordId();
    r.startedUtc = QDateTime(QDate(2026, 9, 1), QTime(8, 0), Qt::UTC).addSecs(qint64{n} * 37);
    r.finishedUtc = r.startedUtc.addSecs(900);
    r.startedOffset = r.finishedOffset = 3 * 3600;
    r.testFileName = QStringLiteral("тест %1.exm").arg(n % kTests);
    r.testPath = QStringLiteral("/home/класс/тесты/") + r.testFileName;
    r.testSha256 = versionOf(n % kTests);
    r.questionCount = kQuestions;
    r.login = QStringLiteral("pupil%1").arg(n % 300);
    r.computer = QStringLiteral("класс-%1").arg(n % 25);
    r.pupilName = QStringLiteral("Ученик Номер%1").arg(n % 1000);
    r.programVersion = QStringLiteral("2.0");
    // A pupil's strength and the question's difficulty decide, so the groups differ.
    const int strength = n % 1000 % 10;
    for (int q = 1; q <= kQuestions; ++q) {
        const bool right = (q * 7 + n) % 10 < strength + 1;
        r.answers.push_back({q, right ? 1 + q % 4 : 1 + (q + 1) % 4, right});
        r.correctCount += right ? 1 : 0;
    }
    r.mark = r.correctCount;
    return r;
}

// The journal file: kRecords records, the answers of every run, written in one transaction.
class ReportJournal {
  public:
    static ReportJournal& Get() {
        static ReportJournal journal;
        return journal;
    }
    QString path() const { return m_dir.filePath(QStringLiteral("reports.sqlite")); }
    // The window's records, as its model holds them (without answers).
    const std::vector<JournalRecord>& records() {
        if (m_records.empty()) {
            JournalError error;
            auto store = JournalStore::OpenLocal(path(), &error);
            m_records = std::move(*store->list());
        }
        return m_records;
    }
    std::vector<const JournalRecord*> pointers() {
        std::vector<const JournalRecord*> out;
        out.reserve(records().size());
        for (const JournalRecord& r : records())
            out.push_back(&r);
        return out;
    }

  private:
    ReportJournal() {
        JournalError error;
        { auto store = JournalStore::OpenLocal(path(), &error); }
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path());
        db.open();
        {
            QSqlQuery q(db), a(db);
            q.exec(QStringLiteral("BEGIN"));
            q.prepare(QStringLiteral(
                "INSERT INTO results (id, started_utc, started_offset, finished_utc,"
                " finished_offset, test_file_name, test_path, test_sha256, question_count,"
                " correct_count, mark, max_mark, login, computer, pupil_name, program_version,"
                " wrong_list) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')"));
            a.prepare(QStringLiteral("INSERT INTO answers (result_id, question_number, button,"
                                     " is_right) VALUES (?, ?, ?, ?)"));
            for (int n = 0; n < kRecords; ++n) {
                const JournalRecord r = sampleRecord(n);
                const QString id = r.id.toString(QUuid::WithoutBraces);
                const QVariantList values = {id,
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
                                             r.programVersion};
                for (int i = 0; i < values.size(); ++i)
                    q.bindValue(i, values[i]);
                q.exec();
                for (const JournalAnswer& ans : r.answers) {
                    a.bindValue(0, id);
                    a.bindValue(1, ans.questionNumber);
                    a.bindValue(2, ans.button);
                    a.bindValue(3, ans.right);
                    a.exec();
                }
            }
            q.exec(QStringLiteral("COMMIT"));
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    }
    QTemporaryDir m_dir;
    std::vector<JournalRecord> m_records;
};

// A click on a column's header: the first page read again in that column's order, into the
// model; arg: the column.
void sortRecordsByColumn(benchmark::State& state) {
    JournalError error;
    auto store = JournalStore::OpenLocal(ReportJournal::Get().path(), &error);
    JournalModel model;
    model.setSchoolMarkRule([](const JournalRecord& r) { return SchoolMarkOf(r, kMarks); });
    model.sort(static_cast<int>(state.range(0)), Qt::AscendingOrder);
    int generation = 0;
    for (auto _ : state) {
        auto rows = store->page({}, std::nullopt, 200, model.order());
        model.restart(++generation);
        model.append(generation, std::move(*rows), 200);
        benchmark::DoNotOptimize(model.index(0, JournalModel::SchoolMarkColumn).data());
    }
}
BENCHMARK(sortRecordsByColumn)
    ->DenseRange(0, JournalModel::ColumnCount - 1)
    ->Unit(benchmark::kMillisecond);

// What the summary and the item analysis pages read when they come to the front: every record
// of the filter, through the store.
void reportRecordsRead(benchmark::State& state) {
    ReportJournal::Get();
    JournalError error;
    auto store = JournalStore::OpenLocal(ReportJournal::Get().path(), &error);
    for (auto _ : state) {
        const auto rows = store->list({});
        if (!rows || rows->size() != kRecords)
            state.SkipWithError("rows missing");
    }
}
BENCHMARK(reportRecordsRead)->Unit(benchmark::kMillisecond);

// What a change of the filters recomputes besides the table: the summary and the versions.
void summaryAndVersions(benchmark::State& state) {
    const auto records = ReportJournal::Get().pointers();
    for (auto _ : state) {
        const ClassSummary s = Summarise(records, kMarks);
        const std::vector<TestVersion> v = TestVersions(records);
        if (s.pupils.size() != 1000 || v.size() != kTests)
            state.SkipWithError("wrong figures");
    }
}
BENCHMARK(summaryAndVersions)->Unit(benchmark::kMillisecond);

// Choosing a pupil in the summary.
void pupilHistory(benchmark::State& state) {
    const auto records = ReportJournal::Get().pointers();
    for (auto _ : state) {
        const auto history = PupilHistory(records, QStringLiteral("Ученик Номер123"));
        if (history.size() != kRecords / 1000)
            state.SkipWithError("wrong history");
    }
}
BENCHMARK(pupilHistory)->Unit(benchmark::kMillisecond);

// The item analysis page for one version: its answers read (2,500 runs, 50,000 answers),
// joined to the records the filters let through, and computed.
void itemAnalysisOfOneVersion(benchmark::State& state) {
    const auto records = ReportJournal::Get().pointers();
    JournalError error;
    auto store = JournalStore::OpenLocal(ReportJournal::Get().path(), &error);
    const QString version = versionOf(7);
    for (auto _ : state) {
        auto runs = store->versionAnswers(version);
        QHash<QUuid, const std::vector<JournalAnswer>*> answers;
        for (const JournalRecord& run : *runs)
            answers.insert(run.id, &run.answers);
        std::vector<JournalRecord> taken;
        for (const JournalRecord* r : RecordsOfVersion(records, version)) {
            JournalRecord& t = taken.emplace_back(*r);
            if (const auto* a = answers.value(r->id))
                t.answers = *a;
        }
        std::vector<const JournalRecord*> pointers;
        pointers.reserve(taken.size());
        for (const JournalRecord& t : taken)
            pointers.push_back(&t);
        const ItemAnalysis a = AnalyseItems(pointers, {});
        if (a.takers != kRecords / kTests || a.rows.size() != kQuestions)
            state.SkipWithError("wrong analysis");
    }
}
BENCHMARK(itemAnalysisOfOneVersion)->Unit(benchmark::kMillisecond);

// The computation alone over all 100,000 runs as if they were one version: how it scales.
void itemAnalysisComputedOver100000(benchmark::State& state) {
    std::vector<JournalRecord> all;
    all.reserve(kRecords);
    for (int n = 0; n < kRecords; ++n)
        all.push_back(sampleRecord(n));
    std::vector<const JournalRecord*> pointers;
    pointers.reserve(all.size());
    for (const JournalRecord& r : all)
        pointers.push_back(&r);
    for (auto _ : state) {
        const ItemAnalysis a = AnalyseItems(pointers, {});
        benchmark::DoNotOptimize(a.rows.front().discrimination);
    }
}
BENCHMARK(itemAnalysisComputedOver100000)->Unit(benchmark::kMillisecond);

// "Экспорт в CSV..." of every record.
void exportCsv(benchmark::State& state) {
    const auto records = ReportJournal::Get().pointers();
    for (auto _ : state) {
        const QByteArray csv = JournalCsv(records, kMarks);
        benchmark::DoNotOptimize(csv.size());
    }
}
BENCHMARK(exportCsv)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
