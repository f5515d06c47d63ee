// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange.h"

#include <string_view>
#include <vector>

namespace examora::formats {

// Moodle's Aiken text: a question on one line, options "A." or "A)" and a blank, then
// "ANSWER: X"; blank lines between questions. Questions with other than four options are
// reported and left out.
Conversion ReadAiken(std::string_view bytes);
// ReadAiken handing each question carried over to each instead of keeping it.
Conversion ReadAikenEach(std::string_view bytes, const QuestionSink& each);

// The questions as Aiken (UTF-8, LF). Aiken has no info line (reported as dropped) and exactly
// one right answer (a question with several or none is reported and left out).
Conversion WriteAiken(const std::vector<ExchangeQuestion>& questions);

// One question of WriteAiken, appended to out.text (or reported in out.diagnostics), for an
// export written as it is made; the repeats are summarised by the caller at the end.
void WriteAikenQuestion(const QuestionView& q, Conversion& out);

} // namespace examora::formats
