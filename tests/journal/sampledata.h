// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalrecord.h"
#include "journalschema.h"
#include "journalstore.h"

#include <QStringList>
#include <functional>
#include <utility>

namespace examora::test {

// A finished run of a questions-long test; n varies the names, times and answers.
JournalRecord SampleRecord(int n, int questions = 5);

// Names as a Russian teacher expects them listed: signs and digits first, «ё» with «е», case
// ignored, Cyrillic before Latin.
const QStringList& NamesInRussianOrder();

// The indexes of version 2, and those of version 3 (the window's orders).
inline constexpr const char* kIndexesOf2[] = {"results_by_finish", "results_by_test"};
inline constexpr const char* kIndexesOf3[] = {"results_by_pupil", "results_by_computer",
                                              "results_by_test_id", "results_by_share",
                                              "results_by_mark"};
// Those of texts, made again in the Russian order by version 6: the index and what it orders.
inline constexpr std::pair<const char*, const char*> kTextIndexes[] = {
    {"results_by_pupil", kPupilShownSql},
    {"results_by_computer", "computer"},
    {"results_by_test_id", "test_file_name"}};

// Turns the journal at path, made by this program and closed, into one an older program of that
// schema version left: what the later steps added is taken away again, the records stay. Empty
// when done, else why not.
QString MakeJournalOlder(const QString& path, int version);

// Writes a new journal of count records at path as an older program of that schema version
// left it: the results only, without answers, made in one statement, so that a journal whose
// upgrade takes seconds is made in a moment. Empty when done, else why not.
QString MakeLargeOlderJournal(const QString& path, int count, int version);

// Runs the event loop until the condition holds (true) or the time is up (false).
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

} // namespace examora::test
