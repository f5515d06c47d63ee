// SPDX-License-Identifier: GPL-3.0-or-later
#include "journalrecord.h"

#include <algorithm>

namespace examora {

QUuid NewRecordId() {
    // Random (version 4): computers of one room never coordinate, yet never collide.
    return QUuid::createUuid();
}

bool CarriesExamRun(const JournalRecord& record) {
    return record.end != RunEnd::Finished || !record.examSettings.isEmpty() ||
           !record.orderSeed.isEmpty() ||
           std::any_of(record.answers.begin(), record.answers.end(), [](const JournalAnswer& a) {
               return a.shownNumber != 0 || a.shownButton != 0;
           });
}

QString PupilLocalTime(const JournalRecord& record) {
    return record.finishedUtc.addSecs(record.finishedOffset)
        .toUTC()
        .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

namespace {
struct EndWord {
    RunEnd end;
    const char* word;
};
constexpr EndWord kEndWords[] = {{RunEnd::Finished, "finished"},
                                 {RunEnd::Stopped, "stopped"},
                                 {RunEnd::TimeUp, "time_up"},
                                 {RunEnd::Interrupted, "interrupted"}};
} // namespace

QString RunEndText(RunEnd end) {
    for (const EndWord& w : kEndWords)
        if (w.end == end)
            return QLatin1String(w.word);
    return QStringLiteral("finished");
}

RunEnd RunEndFromText(const QString& text) {
    for (const EndWord& w : kEndWords)
        if (text == QLatin1String(w.word))
            return w.end;
    return RunEnd::Finished;
}

} // namespace examora
