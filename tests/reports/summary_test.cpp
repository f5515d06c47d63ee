// SPDX-License-Identifier: GPL-3.0-or-later
#include "reportcsv.h"
#include "summary.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace examora {
namespace {

JournalRecord run(const QString& name, const QString& login, int day, int correct) {
    JournalRecord r;
    r.id = NewRecordId();
    r.pupilName = name;
    r.login = login;
    r.questionCount = 20;
    r.correctCount = correct;
    r.mark = correct; // 20 questions: the mark out of 20 is the count
    r.finishedUtc = QDateTime(QDate(2026, 12, day), QTime(9, 0), Qt::UTC);
    r.testFileName = QStringLiteral("физика.exm");
    return r;
}

// Worked out by hand: marks 2 (9 of 20), 4 (14), 5 (18), 3 (12), 5 (17); average out of 20
// (9 + 14 + 18 + 12 + 17) / 5 = 14, school marks (2 + 4 + 5 + 3 + 5) / 5 = 3.8.
std::vector<JournalRecord> handClass() {
    return {run(QStringLiteral("Петров, Иван"), QStringLiteral("p1"), 1, 9),
            run(QStringLiteral("Петров, Иван"), QStringLiteral("p1"), 5, 14),
            run(QStringLiteral("Петров, Иван"), QStringLiteral("p1"), 3, 18),
            run(QString(), QStringLiteral("guest"), 2, 12),
            run(QStringLiteral("Анна"), QStringLiteral("p2"), 4, 17)};
}

std::vector<const JournalRecord*> pointers(const std::vector<JournalRecord>& records) {
    std::vector<const JournalRecord*> out;
    out.reserve(records.size());
    for (const JournalRecord& r : records)
        out.push_back(&r);
    return out;
}

TEST(SummaryTest, AverageDistributionBestAndLastAsWorkedOutByHand) {
    const std::vector<JournalRecord> records = handClass();
    const ClassSummary s = Summarise(pointers(records), MarkThresholds{});
    EXPECT_EQ(s.records, 5);
    EXPECT_DOUBLE_EQ(s.averageMark, 14.0);
    EXPECT_DOUBLE_EQ(s.averageSchoolMark, 3.8);
    EXPECT_DOUBLE_EQ(s.averageShare, 0.7);
    EXPECT_EQ(s.schoolMarks, (std::array<int, 4>{1, 1, 1, 2}));
    ASSERT_EQ(s.pupils.size(), 3u);
    EXPECT_EQ(s.pupils[0].pupil, QStringLiteral("(guest)")) << "the login when no name";
    EXPECT_EQ(s.pupils[1].pupil, QStringLiteral("Анна"));
    const PupilSummary& ivan = s.pupils[2];
    EXPECT_EQ(ivan.records, 3);
    EXPECT_EQ(ivan.best, &records[2]) << "18 of 20 on the 3rd";
    EXPECT_EQ(ivan.last, &records[1]) << "14 of 20 on the 5th";

    const std::vector<const JournalRecord*> history =
        PupilHistory(pointers(records), QStringLiteral("Петров, Иван"));
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0]->correctCount, 9);
    EXPECT_EQ(history[1]->correctCount, 18);
    EXPECT_EQ(history[2]->correctCount, 14);
}

TEST(SummaryTest, OtherThresholdsMoveTheMarksAndTheCsvCarriesThem) {
    const std::vector<JournalRecord> records = handClass();
    const MarkThresholds strict{60, 80, 90};
    const ClassSummary s = Summarise(pointers(records), strict);
    // 45 %, 70 %, 90 %, 60 %, 85 %: 2, 3, 5, 3, 4.
    EXPECT_EQ(s.schoolMarks, (std::array<int, 4>{1, 2, 1, 1}));
    const QStringList rows =
        QString::fromUtf8(SummaryCsv(s, strict).mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_GE(rows.size(), 12);
    EXPECT_EQ(rows[1], QStringLiteral("Средний балл (из 20);\"14,0\""));
    EXPECT_EQ(rows[2], QStringLiteral("Средняя оценка;\"3,40\""));
    EXPECT_EQ(rows[3], QStringLiteral("Оценок «5»;1"));
    EXPECT_EQ(rows[10], QStringLiteral("\"Петров, Иван\";3;18;5;03.12.2026 09:00;14;3;05.12.2026 "
                                       "09:00"));
}

TEST(SummaryTest, NoRecordsNoFigures) {
    const ClassSummary s = Summarise({}, MarkThresholds{});
    EXPECT_EQ(s.records, 0);
    EXPECT_EQ(s.averageMark, 0.0);
    EXPECT_TRUE(s.pupils.empty());
}

} // namespace
} // namespace examora
