// SPDX-License-Identifier: GPL-3.0-or-later
#include "schoolmark.h"

namespace examora {

int SchoolMark(int correct, int questions, const MarkThresholds& thresholds) {
    if (questions <= 0)
        return 2;
    const long long share = 100LL * correct;
    auto reaches = [&](int percent) { return share >= 1LL * percent * questions; };
    if (reaches(thresholds.forFive))
        return 5;
    if (reaches(thresholds.forFour))
        return 4;
    if (reaches(thresholds.forThree))
        return 3;
    return 2;
}

QString ThresholdsError(const MarkThresholds& t) {
    if (t.forThree < 1 || t.forFive > 100)
        return QStringLiteral("Границы оценок должны быть от 1 до 100 %.");
    if (!(t.forThree < t.forFour && t.forFour < t.forFive))
        return QStringLiteral("Границы оценок должны расти: для «3» меньше, чем для «4», "
                              "для «4» меньше, чем для «5».");
    return {};
}

} // namespace examora
