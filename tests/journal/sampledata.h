// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalrecord.h"

#include <QStringList>
#include <functional>

namespace examora::test {

// A finished run of a questions-long test; n varies the names, times and answers.
JournalRecord SampleRecord(int n, int questions = 5);

// Names as a Russian teacher expects them listed: signs and digits first, «ё» with «е», case
// ignored, Cyrillic before Latin.
const QStringList& NamesInRussianOrder();

// Runs the event loop until the condition holds (true) or the time is up (false).
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

} // namespace examora::test
