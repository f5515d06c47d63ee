// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalrecord.h"
#include "schoolmark.h"

#include <QString>
#include <array>
#include <vector>

namespace examora {

// Who a record belongs to: the name the pupil gave, else the login in brackets.
QString PupilOf(const JournalRecord& record);

// A record's school mark under the thresholds.
int SchoolMarkOf(const JournalRecord& record, const MarkThresholds& thresholds);

struct PupilSummary {
    QString pupil;
    int records = 0;
    const JournalRecord* best = nullptr; // the highest share right; the later among equals
    const JournalRecord* last = nullptr;
};

struct ClassSummary {
    int records = 0;
    double averageMark = 0;           // out of 20, over the records
    double averageSchoolMark = 0;     // 2..5
    double averageShare = 0;          // of right answers, 0..1
    std::array<int, 4> schoolMarks{}; // how many 2s, 3s, 4s and 5s
    std::vector<PupilSummary> pupils; // by name
};

ClassSummary Summarise(const std::vector<const JournalRecord*>& records,
                       const MarkThresholds& thresholds);

// One pupil's records, the oldest first.
std::vector<const JournalRecord*> PupilHistory(const std::vector<const JournalRecord*>& records,
                                               const QString& pupil);

} // namespace examora
