// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <vector>

namespace examora {

// One answer of a run as the journal keeps it: the question and answer as the test file
// numbers them, so that every count is of the file's questions and answers, and where a
// shuffled run showed them.
struct JournalAnswer {
    int questionNumber = 0;
    int button = 0; // 1..4
    bool right = false;
    int shownNumber = 0; // the question's place in the run; 0: the run kept the file's order
    int shownButton = 0; // the button pressed; 0: the same as button
    friend bool operator==(const JournalAnswer&, const JournalAnswer&) = default;
};

// How a run ended: every question answered, ended by the pupil, its time up, or cut short by a
// crash and not continued.
enum class RunEnd { Finished, Stopped, TimeUp, Interrupted };

// One run. Times are kept in UTC with the local offset (seconds east of UTC) beside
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
    RunEnd end = RunEnd::Finished;
    QString examSettings; // the exam rules of the run (their file's text); empty outside exam mode
    QString orderSeed;    // hex seed of a shuffled run's order; empty in the file's order

    friend bool operator==(const JournalRecord&, const JournalRecord&) = default;
};

// A new record's id.
QUuid NewRecordId();

// Whether the record says anything only exam mode writes: how it ended early, its rules, its
// order or where an answer was shown.
bool CarriesExamRun(const JournalRecord& record);

// The finish time as the pupil's clock showed it, to the minute.
QString PupilLocalTime(const JournalRecord& record);

// The word the databases keep for how a run ended, and back; an unknown word reads as Finished,
// the only end older programs wrote.
QString RunEndText(RunEnd end);
RunEnd RunEndFromText(const QString& text);

} // namespace examora
