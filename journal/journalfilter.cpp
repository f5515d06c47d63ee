// SPDX-License-Identifier: GPL-3.0-or-later
#include "journalfilter.h"

#include "journalrecord.h"

namespace examora {

QString SearchKey(const QString& text) {
    QString key = text.toCaseFolded();
    key.replace(QChar(0x0451), QChar(0x0435)); // ё (Ё folds to it) → е
    return key;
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
