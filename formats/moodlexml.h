// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange.h"

#include <string_view>
#include <vector>

namespace examora::formats {

// Moodle's XML question format (the format of its question bank export, UTF-8) taken apart into
// the multiple-choice questions with four answers that a test file can hold; everything else is
// reported with its line. Texts in HTML lose their markup.
Conversion ReadMoodleXml(std::string_view bytes);
// ReadMoodleXml handing each question carried over to each instead of keeping it.
Conversion ReadMoodleXmlEach(std::string_view bytes, const QuestionSink& each);

// The questions as Moodle XML (UTF-8): plain-text multiple-choice questions, the answers in
// their order, each right answer worth the full grade.
Conversion WriteMoodleXml(const std::vector<ExchangeQuestion>& questions);

// WriteMoodleXml in steps, for an export written as it is made: the start of the file, one
// question appended to out.text (or reported in out.diagnostics), the end of the file; the
// repeats are summarised by the caller at the end.
void StartMoodleXml(Conversion& out);
void WriteMoodleXmlQuestion(const QuestionView& q, Conversion& out);
void EndMoodleXml(Conversion& out);

} // namespace examora::formats
