#include "journalmodel.h"
#include "sampledata.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace examora {
namespace {

using test::SampleRecord;

struct FilterCase {
    const char* name;
    JournalFilter filter;
    std::vector<int> expected; // sample numbers, newest first
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class JournalFilters : public ::testing::TestWithParam<FilterCase> {};

// Samples 0..5: one a day from 1 December at 23:30 UTC, which is already the next day at +3.
std::vector<JournalRecord> days() {
    std::vector<JournalRecord> records;
    for (int n = 5; n >= 0; --n) {
        JournalRecord r = SampleRecord(n);
        r.finishedUtc = QDateTime(QDate(2026, 12, 1 + n), QTime(23, 30), Qt::UTC);
        r.pupilName = n % 2 ? QStringLiteral("Сидоров Петя") : QStringLiteral("Кузнецова Оля");
        r.testFileName = n < 3 ? QStringLiteral("алгебра.exm") : QStringLiteral("физика.exm");
        records.push_back(r);
    }
    return records;
}

TEST_P(JournalFilters, ShowTheMatchingRowsNewestFirst) {
    JournalModel model;
    model.setRecords(days());
    model.setFilter(GetParam().filter);
    std::vector<int> shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.push_back(model.recordAt(row).finishedUtc.date().day() - 1);
    EXPECT_EQ(shown, GetParam().expected);
    EXPECT_EQ(model.totalCount(), 6);
}

const QDate dec(int day) {
    return QDate(2026, 12, day);
}

INSTANTIATE_TEST_SUITE_P(
    Journal, JournalFilters,
    ::testing::Values(
        FilterCase{"None", {}, {5, 4, 3, 2, 1, 0}},
        FilterCase{"ByTest", {QStringLiteral("алгебра.exm"), {}, {}, {}}, {2, 1, 0}},
        // The pupil's own date: sample 0 finished on 2 December at +3.
        FilterCase{"ByDateOnThePupilsClock", {{}, dec(2), dec(3), {}}, {1, 0}},
        FilterCase{"FromADateOn", {{}, dec(6), {}, {}}, {5, 4}},
        FilterCase{"ByPartOfTheNameInAnyCase", {{}, {}, {}, QStringLiteral("сидОР")}, {5, 3, 1}},
        FilterCase{"ByLogin", {{}, {}, {}, QStringLiteral("pupil4")}, {4}},
        FilterCase{"AllTogether",
                   {QStringLiteral("физика.exm"), dec(5), dec(7), QStringLiteral("петя")},
                   {5, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JournalModelTest, ColumnsShowDatePupilComputerTestRightAndMark) {
    JournalModel model;
    JournalRecord r = SampleRecord(2);
    r.pupilName.clear();
    model.setRecords({r});
    model.setSchoolMarkRule([](const JournalRecord& r) { return r.correctCount >= 3 ? 4 : 2; });
    ASSERT_EQ(model.columnCount(), 7);
    QStringList headers, cells;
    for (int c = 0; c < model.columnCount(); ++c) {
        headers << model.headerData(c, Qt::Horizontal).toString();
        cells << model.index(0, c).data().toString();
    }
    EXPECT_EQ(headers,
              (QStringList{"Дата", "Ученик", "Компьютер", "Тест", "Правильных", "Балл", "Оценка"}));
    EXPECT_EQ(cells[1], QStringLiteral("(%1)").arg(r.login)) << "the login when no name was asked";
    EXPECT_EQ(cells[4], QStringLiteral("%1 из 5").arg(r.correctCount));
    EXPECT_EQ(cells[5], QStringLiteral("%1 из 20").arg(r.mark));
    EXPECT_EQ(cells[6], r.correctCount >= 3 ? QStringLiteral("4") : QStringLiteral("2"));
    EXPECT_EQ(model.testNames(), QStringList{r.testFileName});
}

struct SortCase {
    const char* name;
    int column;
    Qt::SortOrder order;
    std::vector<int> expected; // sample numbers
};

void PrintTo(const SortCase& c, std::ostream* os) {
    *os << c.name;
}

class JournalSorting : public ::testing::TestWithParam<SortCase> {};

// Samples 0..5 of days(): right answers 5 of 5 less one every third question, so 3, 4, 4, 3,
// 4, 4 of 5; names alternate.
TEST_P(JournalSorting, EveryColumnSortsByItsValueAndKeepsItThroughAFilter) {
    JournalModel model;
    std::vector<JournalRecord> records = days();
    for (JournalRecord& r : records) {
        const int n = r.finishedUtc.date().day() - 1;
        r.computer = QStringLiteral("класс-%1").arg(n == 0 ? 9 : n);
        r.correctCount = n;
        r.questionCount = n < 3 ? 5 : 10; // 0/5 1/5 2/5 3/10 4/10 5/10
        r.mark = r.correctCount * 20 / r.questionCount;
    }
    model.setRecords(records);
    model.setSchoolMarkRule([](const JournalRecord& r) { return r.mark >= 8 ? 3 : 2; });
    model.sort(GetParam().column, GetParam().order);
    auto shown = [&model] {
        std::vector<int> out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.push_back(model.recordAt(row).finishedUtc.date().day() - 1);
        return out;
    };
    EXPECT_EQ(shown(), GetParam().expected);
    // A filter that lets all through again keeps the order chosen.
    model.setFilter({{}, {}, {}, QStringLiteral("о")});
    EXPECT_EQ(shown(), GetParam().expected);
}

TEST(JournalSortingTest, ARowChosenStaysWithItsRecord) {
    JournalModel model;
    model.setRecords(days());
    const QPersistentModelIndex chosen = model.index(1, JournalModel::PupilColumn); // sample 4
    ASSERT_EQ(model.recordAt(chosen.row()).finishedUtc.date().day() - 1, 4);
    model.sort(JournalModel::DateColumn, Qt::AscendingOrder);
    EXPECT_EQ(chosen.row(), 4);
    EXPECT_EQ(chosen.column(), JournalModel::PupilColumn);
    EXPECT_EQ(model.recordAt(chosen.row()).finishedUtc.date().day() - 1, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Journal, JournalSorting,
    ::testing::Values(
        SortCase{"DateUp", JournalModel::DateColumn, Qt::AscendingOrder, {0, 1, 2, 3, 4, 5}},
        // Equal names keep the newest first.
        SortCase{"Pupil", JournalModel::PupilColumn, Qt::AscendingOrder, {4, 2, 0, 5, 3, 1}},
        SortCase{"Computer", JournalModel::ComputerColumn, Qt::AscendingOrder, {1, 2, 3, 4, 5, 0}},
        // Shares 0, 20, 40, 30, 40, 50 %: by the share, not the count.
        SortCase{
            "RightByShareDown", JournalModel::RightColumn, Qt::DescendingOrder, {5, 4, 2, 3, 1, 0}},
        SortCase{"Mark", JournalModel::MarkColumn, Qt::AscendingOrder, {0, 1, 3, 4, 2, 5}},
        SortCase{"SchoolMarkDown",
                 JournalModel::SchoolMarkColumn,
                 Qt::DescendingOrder,
                 {5, 4, 2, 3, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace examora
