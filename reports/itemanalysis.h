// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalrecord.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace examora {

// One question as the test file of a version holds it; known false when the file was not found
// as it was (another SHA-256), and then the right answers come from the records alone.
struct ItemQuestion {
    int number = 0; // 1 for the first block of the file
    QString text;
    std::array<QString, 4> answers;
    std::array<bool, 4> right{};
    bool known = false;
};

// Below this share of right answers a question is flagged: too hard, or a wrong key.
inline constexpr double kLowFacility = 0.20;
// The upper and the lower group each hold this share of the takers, by their results.
inline constexpr int kGroupPercent = 27;

// How one question of one test version went.
struct ItemRow {
    ItemQuestion question;
    int answered = 0;
    int rightCount = 0;
    std::array<int, 4> chosen{}; // how often each button was pressed
    double facility = 0;         // rightCount / answered
    // Share right in the upper group minus share right in the lower; none under two takers.
    std::optional<double> discrimination;

    bool lowFacility() const { return answered > 0 && facility < kLowFacility; }
    bool negativeDiscrimination() const { return discrimination && *discrimination < 0; }
    bool flagged() const { return lowFacility() || negativeDiscrimination(); }
};

struct ItemAnalysis {
    std::vector<ItemRow> rows; // by question number
    int takers = 0;
    int groupSize = 0; // takers in each of the upper and lower groups
};

// records: the runs of one test version with their answers. questions: the test file's
// questions, or empty when the file is not at hand. Takers are ranked by their share of right
// answers; among equal shares the earlier in records ranks higher.
ItemAnalysis AnalyseItems(const std::vector<const JournalRecord*>& records,
                          const std::vector<ItemQuestion>& questions);

// Why a flagged question is flagged, for the teacher; empty when it is not.
QString ItemFlagText(const ItemRow& row);

} // namespace examora
