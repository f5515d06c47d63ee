// SPDX-License-Identifier: GPL-3.0-or-later
#include "itemanalysis.h"
#include "testversion.h"

#include <gtest/gtest.h>

namespace examora {
namespace {

// Ten pupils, six questions, worked out by hand. The key is 1, 2, 3, 4, 3, 4; question 5 is
// mis-keyed: the strong pupils choose 2, and only two weak ones hit the key. A wrong answer is
// the button after the key, but on question 5, where it is 2. Pupil 10 left question 6.
//
//          Q1 Q2 Q3 Q4 Q5 Q6  right
//   P1      1  1  1  1  0  1    5    upper group (27 % of 10 is 3)
//   P2      1  1  1  1  0  0    4
//   P3      1  1  1  1  0  0    4
//   P4      1  1  1  0  0  0    3
//   P5      1  1  0  1  0  0    3
//   P6      1  1  0  0  0  0    2
//   P7      1  0  0  0  1  0    2
//   P8      1  0  0  0  0  0    1    lower group
//   P9      0  0  0  0  1  0    1
//   P10     0  0  0  0  0  -    0
constexpr int kPupils = 10, kQuestions = 6;
constexpr int kKey[kQuestions] = {1, 2, 3, 4, 3, 4};
constexpr int kRight[kPupils][kQuestions] = {
    {1, 1, 1, 1, 0, 1}, {1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 0, 0}, {1, 1, 1, 0, 0, 0},
    {1, 1, 0, 1, 0, 0}, {1, 1, 0, 0, 0, 0}, {1, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, -1}};

const QString kVersionA = QString(64, QLatin1Char('a'));
const QString kVersionB = QString(64, QLatin1Char('b'));

std::vector<JournalRecord> handClass() {
    std::vector<JournalRecord> records;
    // Listed as the journal lists them, the newest first, and not in the order of results.
    for (int p : {6, 2, 9, 0, 4, 7, 1, 8, 3, 5}) {
        JournalRecord r;
        r.id = NewRecordId();
        r.testFileName = QStringLiteral("история.exm");
        r.testSha256 = kVersionA;
        r.questionCount = kQuestions;
        r.finishedUtc = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC).addSecs(qint64{60} * p);
        for (int q = 0; q < kQuestions; ++q) {
            if (kRight[p][q] < 0)
                continue;
            const bool right = kRight[p][q] == 1;
            const int button = right ? kKey[q] : q == 4 ? 2 : kKey[q] % 4 + 1;
            r.answers.push_back({q + 1, button, right});
            r.correctCount += right ? 1 : 0;
        }
        records.push_back(r);
    }
    return records;
}

std::vector<const JournalRecord*> pointers(const std::vector<JournalRecord>& records) {
    std::vector<const JournalRecord*> out;
    out.reserve(records.size());
    for (const JournalRecord& r : records)
        out.push_back(&r);
    return out;
}

struct ItemFigures {
    int number;
    int answered, right;
    double facility, discrimination;
    std::array<int, 4> chosen;
    bool lowFacility, negativeDiscrimination;
};

TEST(ItemAnalysisTest, FacilityDiscriminationAndChoicesAsWorkedOutByHand) {
    const std::vector<JournalRecord> records = handClass();
    const ItemAnalysis a = AnalyseItems(pointers(records), {});
    EXPECT_EQ(a.takers, 10);
    EXPECT_EQ(a.groupSize, 3);
    const ItemFigures expected[] = {
        {1, 10, 8, 0.8, (3 - 1) / 3.0, {8, 2, 0, 0}, false, false},
        {2, 10, 6, 0.6, 1.0, {0, 6, 4, 0}, false, false},
        {3, 10, 4, 0.4, 1.0, {0, 0, 4, 6}, false, false},
        {4, 10, 4, 0.4, 1.0, {6, 0, 0, 4}, false, false},
        // Mis-keyed: a fifth right is not under 20 %, but the weak beat the strong.
        {5, 10, 2, 0.2, (0 - 1) / 3.0, {0, 8, 2, 0}, false, true},
        // Too hard: one of nine who answered, yet the strong still do better.
        {6, 9, 1, 1.0 / 9, 1 / 3.0, {8, 0, 0, 1}, true, false},
    };
    ASSERT_EQ(a.rows.size(), std::size(expected));
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const ItemRow& row = a.rows[i];
        const ItemFigures& e = expected[i];
        SCOPED_TRACE(e.number);
        EXPECT_EQ(row.question.number, e.number);
        EXPECT_EQ(row.answered, e.answered);
        EXPECT_EQ(row.rightCount, e.right);
        EXPECT_DOUBLE_EQ(row.facility, e.facility);
        ASSERT_TRUE(row.discrimination);
        EXPECT_DOUBLE_EQ(*row.discrimination, e.discrimination);
        EXPECT_EQ(row.chosen, e.chosen);
        EXPECT_EQ(row.lowFacility(), e.lowFacility);
        EXPECT_EQ(row.negativeDiscrimination(), e.negativeDiscrimination);
        EXPECT_EQ(row.flagged(), e.lowFacility || e.negativeDiscrimination);
        EXPECT_EQ(ItemFlagText(row).isEmpty(), !row.flagged());
        // Without the file the key is what counted as right.
        std::array<bool, 4> key{};
        key[static_cast<std::size_t>(kKey[i] - 1)] = true;
        EXPECT_EQ(row.question.right, key);
        EXPECT_FALSE(row.question.known);
    }
    EXPECT_TRUE(ItemFlagText(a.rows[4]).contains(QStringLiteral("слабые")));
    EXPECT_TRUE(ItemFlagText(a.rows[5]).contains(QStringLiteral("20 %")));
}

TEST(ItemAnalysisTest, TheFileGivesTextAndKeyAndQuestionsNobodyAnsweredStillShow) {
    const std::vector<JournalRecord> records = handClass();
    std::vector<ItemQuestion> file;
    for (int q = 1; q <= 7; ++q) {
        ItemQuestion question;
        question.number = q;
        question.text = QStringLiteral("Вопрос %1").arg(q);
        question.answers = {QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в"),
                            QStringLiteral("г")};
        question.right[q == 5 ? 1 : 0] = true; // the file says 2 for question 5
        question.known = true;
        file.push_back(question);
    }
    const ItemAnalysis a = AnalyseItems(pointers(records), file);
    ASSERT_EQ(a.rows.size(), 7u);
    EXPECT_EQ(a.rows[4].question.text, QStringLiteral("Вопрос 5"));
    EXPECT_EQ(a.rows[4].question.right, (std::array<bool, 4>{false, true, false, false}))
        << "the file's key, not what the records counted";
    EXPECT_EQ(a.rows[6].answered, 0);
    EXPECT_FALSE(a.rows[6].lowFacility()) << "nobody answered: nothing to judge";
}

TEST(ItemAnalysisTest, NoDiscriminationUnderTwoTakers) {
    std::vector<JournalRecord> records = handClass();
    records.resize(1);
    const ItemAnalysis a = AnalyseItems(pointers(records), {});
    EXPECT_EQ(a.groupSize, 0);
    for (const ItemRow& row : a.rows)
        EXPECT_FALSE(row.discrimination);
    EXPECT_TRUE(AnalyseItems({}, {}).rows.empty());
}

TEST(TestVersionsTest, OneFileNameWithTwoSha256IsTwoVersionsKeptApart) {
    std::vector<JournalRecord> records = handClass();
    // The same name in another folder, with other bytes: another version.
    JournalRecord other = records.front();
    other.id = NewRecordId();
    other.testSha256 = kVersionB;
    other.testPath = QStringLiteral("/другая/папка/история.exm");
    other.finishedUtc = QDateTime(QDate(2026, 12, 3), QTime(9, 0), Qt::UTC);
    for (JournalAnswer& ans : other.answers)
        ans.right = !ans.right;
    records.push_back(other);

    const auto all = pointers(records);
    const std::vector<TestVersion> versions = TestVersions(all);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0].sha256, kVersionB) << "the most recently used first";
    EXPECT_EQ(versions[0].records, 1);
    EXPECT_EQ(versions[1].sha256, kVersionA);
    EXPECT_EQ(versions[1].records, 10);
    EXPECT_EQ(versions[1].fileName, versions[0].fileName);
    EXPECT_EQ(versions[1].label(),
              QStringLiteral("история.exm, 01.12.2026, записей: 10 (SHA-256 aaaaaaaa…)"));

    TestVersion odd = versions[0];
    odd.fileName = QStringLiteral("тест %3.exm");
    EXPECT_TRUE(odd.label().startsWith(QStringLiteral("тест %3.exm, 03.12.2026, записей: 1")))
        << "a file name is never taken for a placeholder";

    const ItemAnalysis a = AnalyseItems(RecordsOfVersion(all, kVersionA), {});
    EXPECT_EQ(a.takers, 10);
    EXPECT_EQ(a.rows[0].rightCount, 8) << "the other version's answers are not counted";
}

} // namespace
} // namespace examora
