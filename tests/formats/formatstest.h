// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "diagnostic.h"
#include "exchange.h"

#include <ostream>
#include <string>
#include <vector>

namespace examora::formats::test {

// A report line as a test expects it: "LINE:COLUMN: severity" in front (":COLUMN" left out for
// whole lines, only the severity for the file as a whole) and a piece of the text that names the
// reason.
struct Expected {
    std::string place;
    std::string fragment;
};

// Test-file text (Windows-1251, "\n" line ends) of blocks given as UTF-8 lines.
std::string BlocksText(const std::vector<std::string>& utf8Lines);

// "3:5: ошибка: ..." for each diagnostic.
std::vector<std::string> ReportLines(const Diagnostics& diagnostics);

// Every expected line is in the report, and the report holds nothing else.
void ExpectReport(const Diagnostics& diagnostics, const std::vector<Expected>& expected);

// Questions that give a writer the same warnings and notes again and again (an info line,
// blanks at an edge, names Moodle cuts, several right answers), some of them quoting « and »,
// with the test-file lines they would stand on.
std::vector<ExchangeQuestion> RepeatingQuestions();

} // namespace examora::formats::test
