// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appsettings.h"
#include "journal.h"
#include "journalrecord.h"
#include "testrun.h"

#include <QDateTime>
#include <QString>

class QWidget;

namespace examora {

// The journal's record of a run: the run's figures and answers, the test file's SHA-256 as it is
// now, who and where, and for a shuffled run its seed and where each answer was shown. started
// is when the test was opened.
JournalRecord MakeJournalRecord(const TestRun& run, const RunResult& result,
                                const QDateTime& started, const QDateTime& finished,
                                const QString& pupilName);

// Lower-case hex SHA-256 of the file's bytes; empty when it cannot be read.
QString TestFileSha256(const QString& path);

// The journal as the settings place it: the local file in the user's data folder, and the server.
Journal::Config JournalConfigFor(const AppSettings& settings);

// At the end of the program: one last try to write what waits in memory, and the user told
// about whatever still could not be written. False when something was lost.
bool FlushJournalAtExit(Journal& journal, QWidget* owner);

// The login of the user running the program.
QString CurrentLogin();

} // namespace examora
