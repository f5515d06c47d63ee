// SPDX-License-Identifier: GPL-3.0-or-later
#include "journalmodel.h"
#include "journalstore.h"
#include "pagingcheck.h"
#include "sampledata.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace examora {
namespace {

using test::SampleRecord;

// A local journal in a folder of its own, holding the records given.
struct LocalJournal {
    QTemporaryDir dir;
    std::unique_ptr<JournalStore> store;

    explicit LocalJournal(const std::vector<JournalRecord>& records) {
        JournalError error;
        store = JournalStore::OpenLocal(dir.filePath(QStringLiteral("j.sqlite")), &error);
        EXPECT_TRUE(store) << error.message.toStdString();
        if (!store)
            return;
        EXPECT_TRUE(store->beginBatch());
        for (const JournalRecord& r : records)
            EXPECT_EQ(store->insertInBatch(r, false), InsertOutcome::Inserted);
        EXPECT_TRUE(store->commitBatch());
    }
};

struct FilterCase {
    const char* name;
    JournalFilter filter;
    std::vector<int> expected; // sample numbers, newest first
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class JournalFilters : public ::testing::TestWithParam<FilterCase> {};

// Samples 0..5: one a day from 1 December at 23:30 UTC, which is already the next day at +3;
// the ids grow with the sample's number, so that ties are foreseen.
std::vector<JournalRecord> days() {
    std::vector<JournalRecord> records;
    for (int n = 5; n >= 0; --n) {
        JournalRecord r = SampleRecord(n);
        r.id = QUuid::fromString(
            QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
        r.finishedUtc = QDateTime(QDate(2026, 12, 1 + n), QTime(23, 30), Qt::UTC);
        r.pupilName = n % 2    ? QStringLiteral("Сидоров Петя")
                      : n == 2 ? QStringLiteral("Ёлкина Алёна")
                      : n == 4 ? QStringLiteral("Гөлназ Әхмәтова")
                               : QStringLiteral("Кузнецова Оля");
        r.testFileName = n < 3 ? QStringLiteral("алгебра.exm") : QStringLiteral("физика.exm");
        records.push_back(r);
    }
    return records;
}

int sampleOf(const JournalRecord& r) {
    return r.finishedUtc.date().day() - 1;
}

// The filter works in SQL on the local journal: the rows, their order and their count.
TEST_P(JournalFilters, ShowTheMatchingRowsNewestFirst) {
    LocalJournal journal(days());
    ASSERT_TRUE(journal.store);
    const auto rows = journal.store->page(GetParam().filter, std::nullopt, 100);
    ASSERT_TRUE(rows) << journal.store->lastFailure().details.toStdString();
    std::vector<int> shown;
    for (const JournalRecord& r : *rows)
        shown.push_back(sampleOf(r));
    EXPECT_EQ(shown, GetParam().expected);
    EXPECT_EQ(journal.store->count(GetParam().filter),
              static_cast<qint64>(GetParam().expected.size()));
    EXPECT_EQ(journal.store->count({}), 6);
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
        // «Ё» and «Е» are one letter to a search, both ways and in any case.
        FilterCase{"PlainEFindsYo", {{}, {}, {}, QStringLiteral("елкина ал")}, {2}},
        FilterCase{"YoFindsPlainE", {{}, {}, {}, QStringLiteral("ПЁТЯ")}, {5, 3, 1}},
        FilterCase{"CapitalYo", {{}, {}, {}, QStringLiteral("ЁЛК")}, {2}},
        FilterCase{"AnotherCyrillicScriptInAnyCase", {{}, {}, {}, QStringLiteral("ӘХМӘТ")}, {4}},
        FilterCase{"AllTogether",
                   {QStringLiteral("физика.exm"), dec(5), dec(7), QStringLiteral("петя")},
                   {5, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JournalModelTest, ColumnsShowDatePupilComputerTestRightAndMark) {
    JournalModel model;
    JournalRecord r = SampleRecord(2);
    r.pupilName.clear();
    model.restart(1);
    model.append(1, {r}, 200);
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
}

TEST(JournalModelTest, AsksForTheNextPageOnceAndOnlyUntilAShortOne) {
    JournalModel model;
    int asked = 0;
    QObject::connect(&model, &JournalModel::moreWanted, [&asked] { ++asked; });
    model.restart(1);
    EXPECT_FALSE(model.canFetchMore({})) << "the first page is on its way";
    std::vector<JournalRecord> page;
    page.reserve(3);
    for (int n = 0; n < 3; ++n)
        page.push_back(SampleRecord(10 - n));
    model.append(1, page, 3);
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    model.fetchMore({});
    EXPECT_EQ(asked, 1) << "one page at a time";
    EXPECT_EQ(model.nextKey()->id, page.back().id.toString(QUuid::WithoutBraces));
    model.append(0, page, 3); // an earlier reading's page
    EXPECT_EQ(model.rowCount(), 3);
    model.append(1, {SampleRecord(1)}, 3);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_TRUE(model.atEnd());
    EXPECT_FALSE(model.canFetchMore({}));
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

// A click on a header asks for a new reading in that column's order, which the store gives.
TEST_P(JournalSorting, EveryColumnSortsByItsValueAndKeepsItThroughAFilter) {
    std::vector<JournalRecord> records = days();
    for (JournalRecord& r : records) {
        const int n = sampleOf(r);
        r.computer = QStringLiteral("класс-%1").arg(n == 0 ? 9 : n);
        r.correctCount = n;
        r.questionCount = n < 3 ? 5 : 10; // 0/5 1/5 2/5 3/10 4/10 5/10
        r.mark = r.correctCount * 20 / r.questionCount;
    }
    LocalJournal journal(records);
    ASSERT_TRUE(journal.store);
    JournalModel model;
    int wanted = 0;
    QObject::connect(&model, &JournalModel::orderWanted, [&wanted] { ++wanted; });
    model.sort(GetParam().column, GetParam().order);
    EXPECT_EQ(wanted, 1);
    auto shown = [&](const JournalFilter& filter) {
        std::vector<int> out;
        const auto rows = journal.store->page(filter, std::nullopt, 100, model.order());
        EXPECT_TRUE(rows) << journal.store->lastFailure().details.toStdString();
        for (const JournalRecord& r : rows.value_or(std::vector<JournalRecord>{}))
            out.push_back(sampleOf(r));
        return out;
    };
    EXPECT_EQ(shown({}), GetParam().expected);
    // A filter that lets all through again keeps the order chosen.
    EXPECT_EQ(shown({{}, {}, {}, QStringLiteral("PUPIL")}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Journal, JournalSorting,
    ::testing::Values(
        SortCase{"DateUp", JournalModel::DateColumn, Qt::AscendingOrder, {0, 1, 2, 3, 4, 5}},
        // Equal names go by id the same way: the order pages cannot break.
        // Гөлназ, Ёлкина (with «Е»), Кузнецова, Сидоров.
        SortCase{"Pupil", JournalModel::PupilColumn, Qt::AscendingOrder, {4, 2, 0, 1, 3, 5}},
        SortCase{"PupilDown", JournalModel::PupilColumn, Qt::DescendingOrder, {5, 3, 1, 0, 2, 4}},
        SortCase{"Computer", JournalModel::ComputerColumn, Qt::AscendingOrder, {1, 2, 3, 4, 5, 0}},
        SortCase{"Test", JournalModel::TestColumn, Qt::AscendingOrder, {0, 1, 2, 3, 4, 5}},
        // Shares 0, 20, 40, 30, 40, 50 %: by the share, not the count.
        SortCase{
            "RightByShareDown", JournalModel::RightColumn, Qt::DescendingOrder, {5, 4, 2, 3, 1, 0}},
        SortCase{"Mark", JournalModel::MarkColumn, Qt::AscendingOrder, {0, 1, 3, 2, 4, 5}},
        // The school mark goes by the share, as it does under any thresholds.
        SortCase{"SchoolMarkDown",
                 JournalModel::SchoolMarkColumn,
                 Qt::DescendingOrder,
                 {5, 4, 2, 3, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

bool shownBefore(const QString& a, const QString& b) {
    return CompareShownText(a, b) < 0;
}

// The texts' orders over names a Russian teacher lists in a known way, each order up and down,
// read in pages of three so that every page starts after the last one's key.
TEST(JournalRussianOrder, NamesComputersAndTestsAreListedAsARussianReaderExpects) {
    const QStringList& names = test::NamesInRussianOrder();
    std::vector<JournalRecord> records;
    for (qsizetype i = names.size(); i-- > 0;) { // written in reverse, so order is not rowid's
        JournalRecord r = SampleRecord(static_cast<int>(i));
        r.pupilName = r.computer = r.testFileName = names[i];
        records.push_back(r);
    }
    LocalJournal journal(records);
    ASSERT_TRUE(journal.store);
    test::ExpectListedInTheGivenOrder(*journal.store, names);
}

struct OrderCase {
    const char* name;
    JournalOrder order;
    // Whether a comes before b by the order's key alone, ascending.
    std::function<bool(const JournalRecord& a, const JournalRecord& b)> less;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class JournalPages : public ::testing::TestWithParam<OrderCase> {};

TEST_P(JournalPages, FollowOneAnotherWithoutGapOrRepeatInTheShownOrder) {
    std::vector<JournalRecord> records;
    for (int n = 0; n < 450; ++n) {
        records.push_back(SampleRecord(n / 3, n % 4 == 0 ? 0 : 5)); // three at each finish time
        if (n % 5 == 0)
            records.back().pupilName.clear(); // shown by the login
    }
    LocalJournal journal(records);
    ASSERT_TRUE(journal.store);
    const OrderCase& c = GetParam();
    std::sort(records.begin(), records.end(), [&c](const JournalRecord& a, const JournalRecord& b) {
        const JournalRecord& x = c.order.descending ? b : a;
        const JournalRecord& y = c.order.descending ? a : b;
        if (c.less(x, y))
            return true;
        if (c.less(y, x))
            return false;
        return x.id.toString(QUuid::WithoutBraces) < y.id.toString(QUuid::WithoutBraces);
    });
    std::vector<QUuid> paged;
    std::optional<JournalPageKey> after;
    for (int pages = 0; pages < 10; ++pages) {
        const auto page = journal.store->page({}, after, 200, c.order);
        ASSERT_TRUE(page) << journal.store->lastFailure().details.toStdString();
        for (const JournalRecord& r : *page)
            paged.push_back(r.id);
        if (page->size() < 200)
            break;
        after = PageKeyAfter(page->back(), c.order.key);
    }
    ASSERT_EQ(paged.size(), records.size());
    for (std::size_t i = 0; i < paged.size(); ++i)
        EXPECT_EQ(paged[i], records[i].id) << "row " << i;
    const auto all = journal.store->list({}, c.order);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), records.size());
    for (std::size_t i = 0; i < all->size(); ++i)
        EXPECT_EQ((*all)[i].id, records[i].id) << "the export's row " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Journal, JournalPages,
    ::testing::Values(OrderCase{"NewestFirst",
                                {},
                                [](const JournalRecord& a, const JournalRecord& b) {
                                    return a.finishedUtc < b.finishedUtc;
                                }},
                      OrderCase{"OldestFirst",
                                {JournalSortKey::Finished, false},
                                [](const JournalRecord& a, const JournalRecord& b) {
                                    return a.finishedUtc < b.finishedUtc;
                                }},
                      OrderCase{"PupilAsShown",
                                {JournalSortKey::Pupil, false},
                                [](const JournalRecord& a, const JournalRecord& b) {
                                    return shownBefore(PupilShown(a), PupilShown(b));
                                }},
                      OrderCase{"ComputerDown",
                                {JournalSortKey::Computer, true},
                                [](const JournalRecord& a, const JournalRecord& b) {
                                    return shownBefore(a.computer, b.computer);
                                }},
                      OrderCase{"TestDown",
                                {JournalSortKey::Test, true},
                                [](const JournalRecord& a, const JournalRecord& b) {
                                    return shownBefore(a.testFileName, b.testFileName);
                                }},
                      // Runs of no questions have no share and come at the low end.
                      OrderCase{"ShareUp",
                                {JournalSortKey::Share, false},
                                [](const JournalRecord& a, const JournalRecord& b) {
                                    return RightShare(a) < RightShare(b);
                                }},
                      OrderCase{"ShareDown",
                                {JournalSortKey::Share, true},
                                [](const JournalRecord& a, const JournalRecord& b) {
                                    return RightShare(a) < RightShare(b);
                                }},
                      OrderCase{"MarkUp",
                                {JournalSortKey::Mark, false},
                                [](const JournalRecord& a, const JournalRecord& b) {
                                    return a.mark < b.mark;
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace examora
