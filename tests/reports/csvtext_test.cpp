// SPDX-License-Identifier: GPL-3.0-or-later
#include "csvtext.h"
#include "reportcsv.h"
#include "sampledata.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace examora {
namespace {

using test::SampleRecord;

struct FieldCase {
    const char* text;
    const char* expected;
};

class CsvFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvFields, QuotedWhereASpreadsheetWouldSplitAndNeutralisedWhereItWouldCompute) {
    EXPECT_EQ(CsvField(CsvCell(QString::fromUtf8(GetParam().text))).toStdString(),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, CsvFields,
    ::testing::Values(FieldCase{"Иванов Ваня", "Иванов Ваня"}, FieldCase{"", ""},
                      FieldCase{"a;b", "\"a;b\""}, FieldCase{"Петров, Иван", "\"Петров, Иван\""},
                      FieldCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
                      FieldCase{"two\r\nlines", "\"two\r\nlines\""},
                      FieldCase{"lf\nonly", "\"lf\nonly\""}, FieldCase{" left", "\" left\""},
                      FieldCase{"right ", "\"right \""}, FieldCase{"in side", "in side"},
                      FieldCase{"=HYPERLINK(\"http://x\";\"y\")",
                                "\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\""},
                      FieldCase{"+7 999", "\"'+7 999\""}, FieldCase{"-2+3", "\"'-2+3\""},
                      FieldCase{"@SUM(A1)", "\"'@SUM(A1)\""}, FieldCase{"\t=1", "\"'\t=1\""},
                      FieldCase{"\r=1", "\"'\r=1\""}, FieldCase{"a=b", "a=b"},
                      FieldCase{"O'Brien", "O'Brien"}));

TEST(CsvNumbers, StayBareAndFractionsTakeADecimalComma) {
    EXPECT_EQ(CsvField(CsvCell::Number(-3)), QStringLiteral("-3"));
    EXPECT_EQ(CsvField(CsvCell::Number(15)), QStringLiteral("15"));
    EXPECT_EQ(CsvField(CsvCell::Number(-1.0 / 3, 2)), QStringLiteral("\"-0,33\""));
    EXPECT_EQ(CsvDocument({{QStringLiteral("a"), CsvCell::Number(1)}, {}}),
              QByteArray("\xEF\xBB\xBF"
                         "a;1\r\n\r\n"));
}

TEST(JournalCsv, HeaderAndOneRowPerRecordWithTheSchoolMark) {
    JournalRecord r = SampleRecord(3);
    r.pupilName = QStringLiteral("Петрова; \"Аня\"");
    r.login = QStringLiteral("=cmd|' /C calc'!A0");
    r.finishedUtc = QDateTime(QDate(2026, 12, 21), QTime(22, 30), Qt::UTC);
    r.finishedOffset = 3 * 3600; // already the 22nd on the pupil's clock
    r.correctCount = 4;          // of 5: 80 %, a 4
    r.mark = 16;
    const QByteArray csv = JournalCsv({&r}, MarkThresholds{});
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList rows = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 3) << "two rows, each ending in CR LF";
    EXPECT_EQ(rows[0], QStringLiteral(
                           "Дата;Ученик;Логин;Компьютер;Тест;Правильных;Вопросов;Балл;Из;Оценка"));
    EXPECT_EQ(rows[1], QStringLiteral("22.12.2026 01:30;\"Петрова; \"\"Аня\"\"\";\"'=cmd|' /C "
                                      "calc'!A0\";%1;%2;4;5;16;20;4")
                           .arg(r.computer, r.testFileName));
    EXPECT_EQ(rows[2], QString());
}

} // namespace
} // namespace examora
