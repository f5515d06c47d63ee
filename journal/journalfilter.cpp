// SPDX-License-Identifier: GPL-3.0-or-later
#include "journalfilter.h"

#include "journalrecord.h"

#include <algorithm>
#include <utility>

namespace examora {

QString SearchKey(const QString& text) {
    QString key = text.toCaseFolded();
    key.replace(QChar(0x0451), QChar(0x0435)); // ё (Ё folds to it) → е
    return key;
}

namespace {

// A character's place in the shown order: its group, then its folded code.
std::pair<int, char16_t> shownWeight(QChar c) {
    char16_t folded = c.toCaseFolded().unicode();
    if (folded == 0x0451) // ё (Ё folds to it) → е
        folded = 0x0435;
    const int group = !c.isLetter() ? 0 : folded >= 0x0400 && folded <= 0x052F ? 1 : 2;
    return {group, folded};
}

} // namespace

int CompareShownText(QStringView a, QStringView b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] == b[i])
            continue;
        const auto wa = shownWeight(a[i]);
        const auto wb = shownWeight(b[i]);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

QString PupilShown(const JournalRecord& r) {
    return r.pupilName.isEmpty() ? QStringLiteral("(%1)").arg(r.login) : r.pupilName;
}

double RightShare(const JournalRecord& r) {
    return r.questionCount > 0 ? static_cast<double>(r.correctCount) / r.questionCount : -1.0;
}

JournalPageKey PageKeyAfter(const JournalRecord& r, JournalSortKey key) {
    const QString id = r.id.toString(QUuid::WithoutBraces);
    switch (key) {
    case JournalSortKey::Pupil:
        return {PupilShown(r), id};
    case JournalSortKey::Computer:
        return {r.computer, id};
    case JournalSortKey::Test:
        return {r.testFileName, id};
    case JournalSortKey::Share:
        return {RightShare(r), id};
    case JournalSortKey::Mark:
        return {r.mark, id};
    case JournalSortKey::Finished:
        break;
    }
    return {r.finishedUtc, id};
}

} // namespace examora
