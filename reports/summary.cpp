// SPDX-License-Identifier: GPL-3.0-or-later
#include "summary.h"

#include <QCollator>
#include <QHash>
#include <algorithm>

namespace examora {
namespace {

// a has the higher share right of the two; exact, as cross products.
bool betterShare(const JournalRecord& a, const JournalRecord& b) {
    return 1LL * a.correctCount * std::max(b.questionCount, 1) >
           1LL * b.correctCount * std::max(a.questionCount, 1);
}

} // namespace

QString PupilOf(const JournalRecord& r) {
    return r.pupilName.isEmpty() ? QStringLiteral("(%1)").arg(r.login) : r.pupilName;
}

int SchoolMarkOf(const JournalRecord& r, const MarkThresholds& thresholds) {
    return SchoolMark(r.correctCount, r.questionCount, thresholds);
}

ClassSummary Summarise(const std::vector<const JournalRecord*>& records,
                       const MarkThresholds& thresholds) {
    ClassSummary s;
    s.records = static_cast<int>(records.size());
    QHash<QString, std::size_t> at;
    long long markSum = 0, schoolSum = 0;
    double shareSum = 0;
    for (const JournalRecord* r : records) {
        const int school = SchoolMarkOf(*r, thresholds);
        ++s.schoolMarks[static_cast<std::size_t>(school - 2)];
        schoolSum += school;
        markSum += r->mark;
        shareSum += r->questionCount > 0 ? double(r->correctCount) / r->questionCount : 0.0;

        const QString pupil = PupilOf(*r);
        auto found = at.constFind(pupil);
        if (found == at.constEnd()) {
            found = at.insert(pupil, s.pupils.size());
            s.pupils.push_back({pupil, 0, r, r});
        }
        PupilSummary& p = s.pupils[*found];
        ++p.records;
        if (betterShare(*r, *p.best) ||
            (!betterShare(*p.best, *r) && r->finishedUtc > p.best->finishedUtc))
            p.best = r;
        if (r->finishedUtc > p.last->finishedUtc)
            p.last = r;
    }
    if (s.records > 0) {
        s.averageMark = double(markSum) / s.records;
        s.averageSchoolMark = double(schoolSum) / s.records;
        s.averageShare = shareSum / s.records;
    }
    // A collator of our own: QString::localeAwareCompare keeps one for the thread that it never
    // frees.
    const QCollator collator;
    std::sort(s.pupils.begin(), s.pupils.end(),
              [&collator](const PupilSummary& a, const PupilSummary& b) {
                  return collator.compare(a.pupil, b.pupil) < 0;
              });
    return s;
}

std::vector<const JournalRecord*> PupilHistory(const std::vector<const JournalRecord*>& records,
                                               const QString& pupil) {
    std::vector<const JournalRecord*> out;
    for (const JournalRecord* r : records)
        if (PupilOf(*r) == pupil)
            out.push_back(r);
    std::stable_sort(out.begin(), out.end(), [](const JournalRecord* a, const JournalRecord* b) {
        return a->finishedUtc < b->finishedUtc;
    });
    return out;
}

} // namespace examora
