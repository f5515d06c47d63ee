#include "journalrecord.h"

namespace examora {

QUuid NewRecordId() {
    // Random (version 4): computers of one room never coordinate, yet never collide.
    return QUuid::createUuid();
}

QString PupilLocalTime(const JournalRecord& record) {
    return record.finishedUtc.addSecs(record.finishedOffset)
        .toUTC()
        .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace examora
