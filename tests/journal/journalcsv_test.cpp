#include "journalcsv.h"
#include "journalmodel.h"
#include "journalstore.h"
#include "sampledata.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>

namespace examora {
namespace {

using test::SampleRecord;

struct FieldCase {
    const char* text;
    const char* expected;
};

class CsvFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvFields, QuoteOnlyWhatNeedsIt) {
    EXPECT_EQ(CsvField(QString::fromUtf8(GetParam().text)).toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Journal, CsvFields,
                         ::testing::Values(FieldCase{"Иванов Ваня", "Иванов Ваня"},
                                           FieldCase{"", ""}, FieldCase{"a;b", "\"a;b\""},
                                           FieldCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
                                           FieldCase{"two\r\nlines", "\"two\r\nlines\""},
                                           FieldCase{"lf\nonly", "\"lf\nonly\""},
                                           FieldCase{"a,b", "a,b"}));

TEST(JournalCsv, ByteOrderMarkHeaderAndOneRowPerRecord) {
    JournalRecord r = SampleRecord(3);
    r.pupilName = QStringLiteral("Петрова; \"Аня\"");
    r.finishedUtc = QDateTime(QDate(2026, 12, 21), QTime(22, 30), Qt::UTC);
    r.finishedOffset = 3 * 3600; // already the 22nd on the pupil's clock
    const QByteArray csv = JournalCsv({&r});
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(csv.mid(3));
    const QStringList rows = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 3) << "two rows, each ending in CR LF";
    EXPECT_EQ(rows[0],
              QStringLiteral("Дата;Ученик;Логин;Компьютер;Тест;Правильных;Вопросов;Балл;Из"));
    EXPECT_EQ(rows[1],
              QStringLiteral("22.12.2026 01:30;\"Петрова; \"\"Аня\"\"\";%1;%2;%3;%4;5;%5;20")
                  .arg(r.login, r.computer, r.testFileName)
                  .arg(r.correctCount)
                  .arg(r.mark));
    EXPECT_EQ(rows[2], QString());
}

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
        r.pupilName = n % 2    ? QStringLiteral("Сидоров Петя")
                      : n == 2 ? QStringLiteral("Ёлкина Алёна")
                      : n == 4 ? QStringLiteral("Гөлназ Әхмәтова")
                               : QStringLiteral("Кузнецова Оля");
        r.testFileName = n < 3 ? QStringLiteral("алгебра.exm") : QStringLiteral("физика.exm");
        records.push_back(r);
    }
    return records;
}

// The filter works in SQL on the local journal: the rows, their order and their count.
TEST_P(JournalFilters, ShowTheMatchingRowsNewestFirst) {
    QTemporaryDir dir;
    JournalError error;
    auto store = JournalStore::OpenLocal(dir.filePath(QStringLiteral("j.sqlite")), &error);
    ASSERT_TRUE(store) << error.message.toStdString();
    for (const JournalRecord& r : days())
        ASSERT_EQ(store->insert(r), InsertOutcome::Inserted);
    const auto rows = store->page(GetParam().filter, std::nullopt, 100);
    ASSERT_TRUE(rows) << store->lastFailure().details.toStdString();
    std::vector<int> shown;
    for (const JournalRecord& r : *rows)
        shown.push_back(r.finishedUtc.date().day() - 1);
    EXPECT_EQ(shown, GetParam().expected);
    EXPECT_EQ(store->count(GetParam().filter), static_cast<qint64>(GetParam().expected.size()));
    EXPECT_EQ(store->count({}), 6);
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
    ASSERT_EQ(model.columnCount(), 6);
    QStringList headers, cells;
    for (int c = 0; c < model.columnCount(); ++c) {
        headers << model.headerData(c, Qt::Horizontal).toString();
        cells << model.index(0, c).data().toString();
    }
    EXPECT_EQ(headers, (QStringList{"Дата", "Ученик", "Компьютер", "Тест", "Правильных", "Балл"}));
    EXPECT_EQ(cells[1], QStringLiteral("(%1)").arg(r.login)) << "the login when no name was asked";
    EXPECT_EQ(cells[4], QStringLiteral("%1 из 5").arg(r.correctCount));
    EXPECT_EQ(cells[5], QStringLiteral("%1 из 20").arg(r.mark));
}

TEST(JournalModelTest, AsksForTheNextPageOnceAndOnlyUntilAShortOne) {
    JournalModel model;
    int asked = 0;
    QObject::connect(&model, &JournalModel::moreWanted, [&asked] { ++asked; });
    model.restart(1);
    EXPECT_FALSE(model.canFetchMore({})) << "the first page is on its way";
    std::vector<JournalRecord> page;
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

TEST(JournalPages, FollowOneAnotherWithoutGapOrRepeatInTheShownOrder) {
    QTemporaryDir dir;
    JournalError error;
    auto store = JournalStore::OpenLocal(dir.filePath(QStringLiteral("j.sqlite")), &error);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->beginBatch());
    std::vector<JournalRecord> records;
    for (int n = 0; n < 450; ++n) {
        records.push_back(SampleRecord(n / 3)); // three at each finish time: ties by id
        ASSERT_EQ(store->insertInBatch(records.back(), false), InsertOutcome::Inserted);
    }
    ASSERT_TRUE(store->commitBatch());
    std::sort(records.begin(), records.end(), [](const JournalRecord& a, const JournalRecord& b) {
        if (a.finishedUtc != b.finishedUtc)
            return a.finishedUtc > b.finishedUtc;
        return a.id.toString() > b.id.toString();
    });
    std::vector<QUuid> paged;
    std::optional<JournalPageKey> after;
    for (int pages = 0; pages < 10; ++pages) {
        const auto page = store->page({}, after, 200);
        ASSERT_TRUE(page);
        for (const JournalRecord& r : *page)
            paged.push_back(r.id);
        if (page->size() < 200)
            break;
        after = JournalPageKey{page->back().finishedUtc,
                               page->back().id.toString(QUuid::WithoutBraces)};
    }
    ASSERT_EQ(paged.size(), records.size());
    for (std::size_t i = 0; i < paged.size(); ++i)
        EXPECT_EQ(paged[i], records[i].id) << "row " << i;
}

} // namespace
} // namespace examora
