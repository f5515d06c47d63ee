// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange.h"

#include <string_view>
#include <vector>

namespace examora::formats {

// Moodle's GIFT text (UTF-8, with or without a byte-order mark, CR LF or LF) taken apart into
// the multiple-choice questions a test file can hold; everything else is reported with its line.
Conversion ReadGift(std::string_view bytes);
// ReadGift handing each question carried over to each instead of keeping it.
Conversion ReadGiftEach(std::string_view bytes, const QuestionSink& each);

// The questions as GIFT (UTF-8, LF): the info line as the title, right answers "=", the others
// "~". A question that GIFT cannot hold as it is, is reported and left out. line and column of
// the questions (from ReadTestQuestions) place the reports.
Conversion WriteGift(const std::vector<ExchangeQuestion>& questions);

// One question of WriteGift, appended to out.text (or reported in out.diagnostics), for an
// export written as it is made; the repeats are summarised by the caller at the end.
void WriteGiftQuestion(const QuestionView& q, Conversion& out);

} // namespace examora::formats
