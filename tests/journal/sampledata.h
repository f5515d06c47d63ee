#pragma once

#include "journalrecord.h"

namespace examora::test {

// A finished run of a questions-long test; n varies the names, times and answers.
JournalRecord SampleRecord(int n, int questions = 5);

} // namespace examora::test
