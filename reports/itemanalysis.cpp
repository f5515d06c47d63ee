// SPDX-License-Identifier: GPL-3.0-or-later
#include "itemanalysis.h"

#include <algorithm>
#include <map>

namespace examora {

ItemAnalysis AnalyseItems(const std::vector<const JournalRecord*>& records,
                          const std::vector<ItemQuestion>& questions) {
    ItemAnalysis result;
    result.takers = static_cast<int>(records.size());
    std::map<int, ItemRow> rows;
    for (const ItemQuestion& q : questions)
        rows[q.number].question = q;
    for (const JournalRecord* r : records)
        for (const JournalAnswer& a : r->answers) {
            ItemRow& row = rows[a.questionNumber];
            row.question.number = a.questionNumber;
            ++row.answered;
            if (a.button >= 1 && a.button <= 4) {
                ++row.chosen[static_cast<std::size_t>(a.button - 1)];
                // Without the file, a button that counted as right is the key.
                if (a.right && !row.question.known)
                    row.question.right[static_cast<std::size_t>(a.button - 1)] = true;
            }
            if (a.right)
                ++row.rightCount;
        }

    std::vector<const JournalRecord*> ranked = records;
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const JournalRecord* a, const JournalRecord* b) {
                         // Shares compared as cross products: exact, and a run of 0 questions ranks
                         // last.
                         return 1LL * a->correctCount * std::max(b->questionCount, 1) >
                                1LL * b->correctCount * std::max(a->questionCount, 1);
                     });
    const int n = result.takers;
    result.groupSize = n >= 2 ? std::max(1, (kGroupPercent * n + 50) / 100) : 0;
    std::map<int, int> upperRight, lowerRight;
    for (int i = 0; i < result.groupSize; ++i) {
        for (const JournalAnswer& a : ranked[static_cast<std::size_t>(i)]->answers)
            upperRight[a.questionNumber] += a.right ? 1 : 0;
        for (const JournalAnswer& a : ranked[static_cast<std::size_t>(n - 1 - i)]->answers)
            lowerRight[a.questionNumber] += a.right ? 1 : 0;
    }

    for (auto& [number, row] : rows) {
        row.facility = row.answered > 0 ? double(row.rightCount) / row.answered : 0.0;
        if (result.groupSize > 0)
            row.discrimination = double(upperRight[number] - lowerRight[number]) / result.groupSize;
        result.rows.push_back(std::move(row));
    }
    return result;
}

QString ItemFlagText(const ItemRow& row) {
    QStringList why;
    if (row.lowFacility())
        why << QStringLiteral("верно меньше %1 %").arg(qRound(kLowFacility * 100));
    if (row.negativeDiscrimination())
        why << QStringLiteral("слабые отвечают верно чаще сильных");
    if (why.isEmpty())
        return {};
    return QStringLiteral("Проверьте ключ: ") + why.join(QStringLiteral("; "));
}

} // namespace examora
