#include "journalcsv.h"
#include "journalmodel.h"
#include "sampledata.h"

#include <QTimeZone>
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
    model.setRecords({r});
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
    EXPECT_EQ(model.testNames(), QStringList{r.testFileName});
}

} // namespace
} // namespace examora
