#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <vector>

namespace examora {

// One answer of a finished run as the journal keeps it.
struct JournalAnswer {
    int questionNumber = 0;
    int button = 0; // 1..4
    bool right = false;
    friend bool operator==(const JournalAnswer&, const JournalAnswer&) = default;
};

// One finished run. Times are kept in UTC with the local offset (seconds east of UTC) beside
// them, so a record read on another computer still shows the pupil's own clock.
struct JournalRecord {
    QUuid id;
    QDateTime startedUtc;
    int startedOffset = 0;
    QDateTime finishedUtc;
    int finishedOffset = 0;
    QString testFileName;
    QString testPath;
    QString testSha256; // lower-case hex of the file's bytes at the finish; empty if unreadable
    int questionCount = 0;
    int correctCount = 0;
    int mark = 0;
    int maxMark = 20;
    QString wrongList; // as the results dialog shows it
    QString login;
    QString computer;
    QString pupilName; // empty when not asked
    QString programVersion;
    std::vector<JournalAnswer> answers;

    friend bool operator==(const JournalRecord&, const JournalRecord&) = default;
};

// A new record's id.
QUuid NewRecordId();

// The finish time as the pupil's clock showed it, to the minute.
QString PupilLocalTime(const JournalRecord& record);

} // namespace examora
