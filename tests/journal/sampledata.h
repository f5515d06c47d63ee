// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journalrecord.h"

#include <functional>

namespace examora::test {

// A finished run of a questions-long test; n varies the names, times and answers.
JournalRecord SampleRecord(int n, int questions = 5);

// Runs the event loop until the condition holds (true) or the time is up (false).
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

} // namespace examora::test
